/*
 * Turns an Outcome into one line of user text in the chosen language. mainText picks a Message by
 * the outcome's code, and for some codes by whether count, value or detail is set, then fills that
 * message's translated pattern from kMessages. outcomeText appends one NotCarried clause for each
 * field the family's command could not carry. fieldLabel gives record fields their page labels,
 * falling back to the raw name. outcomeCodeName gives each code a fixed token that does not change
 * with the language.
 */
#include "search/OutcomeText.h"

#include "core/AddressText.h"
#include "core/DeviceFamily.h"
#include "search/Confirmation.h"

#include <QStringList>

#include <array>
#include <cstddef>

namespace {


// The lines an outcome can come to: most codes have one, a few pick a form by their arguments.
enum class Message {
    SentOne,
    SentMany,
    Accepted,
    InformationRead,
    NothingToChange,
    BadAddressField,
    BadOtherField,
    BadCameraAddress,
    BadCameraField,
    CameraRefused,
    CredentialsRefused,
    HttpStatus,
    NoConnectionWithin,
    NoConnectionBecause,
    NoConnection,
    TimedOutAt,
    TimedOut,
    NoAnswerAt,
    NoAnswer,
    AnswerTooLarge,
    TruncatedAnswer,
    MalformedAnswer,
    ValueMissing,
    SendFailedBecause,
    SendFailed,
    NotFound,
    AmbiguousCamera,
    Busy,
    FamilyUnavailable,
    PortUnavailable,
    // Flooded and FloodedFromMany split one code by whether a main source is known.
    Flooded,
    FloodedFromMany,
    ListFull,
    ReceiveBufferSmall,
    NoAnswerAtAll,
    // NotCarried is never a whole line: it is a clause appended after the main text.
    NotCarried,
    Confirmed,
    NotApplied,
    PartlyApplied,
    NotSeenReachable,
    NotSeenElsewhere,
};

// Each row holds six texts in the order of the Language enum, and mainText fills %1 to %3 with
// QString::arg. Rows need not follow the enum's order because pattern searches the table; a
// Message without a row gives empty text.
const MessageRow<Message> kMessages[] = {
    {Message::SentOne,
     {"the setting command was sent", "设置命令已发送", "設置命令已發送", "설정 명령을 보냈습니다",
      "ayar komutu gönderildi", "o comando de configuração foi enviado"}},
    {Message::SentMany,
     {"%1 setting commands were sent", "已发送 %1 条设置命令", "已發送 %1 條設置命令",
      "설정 명령 %1개를 보냈습니다", "%1 ayar komutu gönderildi",
      "%1 comandos de configuração foram enviados"}},
    {Message::Accepted,
     {"the camera accepted the settings", "摄像机已接受设置", "攝像機已接受設置",
      "카메라가 설정을 받아들였습니다", "kamera ayarları kabul etti",
      "a câmera aceitou as configurações"}},
    {Message::InformationRead,
     {"the information was read", "信息已读取", "信息已讀取", "정보를 읽었습니다", "bilgi okundu",
      "as informações foram lidas"}},
    {Message::NothingToChange,
     {"nothing changed, nothing was sent", "没有更改，未发送任何内容", "沒有更改，未發送任何內容",
      "변경된 내용이 없어 아무것도 보내지 않았습니다", "değişiklik yok, hiçbir şey gönderilmedi",
      "nada mudou, nada foi enviado"}},
    {Message::BadAddressField,
     {"%1 \"%2\" is not a valid address (four numbers from 0 to 255 separated by dots); nothing "
      "was sent",
      "%1 \"%2\" 不是有效的地址（以点分隔的四个 0 到 255 之间的数字）；未发送任何内容",
      "%1 \"%2\" 不是有效的地址（以點分隔的四個 0 到 255 之間的數字）；未發送任何內容",
      "%1 \"%2\"은(는) 올바른 주소가 아닙니다(0에서 255 사이의 숫자 네 개를 점으로 구분); 아무것도 "
      "보내지 않았습니다",
      "%1 \"%2\" geçerli bir adres değil (noktalarla ayrılmış, 0 ile 255 arasında dört sayı); "
      "hiçbir şey gönderilmedi",
      "%1 \"%2\" não é um endereço válido (quatro números de 0 a 255 separados por pontos); nada "
      "foi enviado"}},
    {Message::BadCameraField,
     {"the camera's own %1 \"%2\" is not a valid address; type a new one (nothing was sent)",
      "摄像机当前的%1 \"%2\" 不是有效的地址；请输入新的地址（未发送任何内容）",
      "攝像機當前的%1 \"%2\" 不是有效的地址；請輸入新的地址（未發送任何內容）",
      "카메라의 현재 %1 \"%2\"은(는) 올바른 주소가 아닙니다. 새 주소를 입력하십시오(아무것도 "
      "보내지 않았습니다)",
      "kameranın kendi %1 değeri \"%2\" geçerli bir adres değil; yenisini girin (hiçbir şey "
      "gönderilmedi)",
      "o %1 atual da câmera, \"%2\", não é um endereço válido; digite um novo (nada foi "
      "enviado)"}},
    {Message::BadOtherField,
     {"%1 \"%2\" is not a valid value; nothing was sent", "%1 \"%2\" 不是有效的值；未发送任何内容",
      "%1 \"%2\" 不是有效的值；未發送任何內容",
      "%1 \"%2\"은(는) 올바른 값이 아닙니다; 아무것도 보내지 않았습니다",
      "%1 \"%2\" geçerli bir değer değil; hiçbir şey gönderilmedi",
      "%1 \"%2\" não é um valor válido; nada foi enviado"}},
    {Message::BadCameraAddress,
     {"the camera's address \"%1\" is not a valid IPv4 address",
      "摄像机的地址 \"%1\" 不是有效的 IPv4 地址", "攝像機的地址 \"%1\" 不是有效的 IPv4 地址",
      "카메라 주소 \"%1\"은(는) 올바른 IPv4 주소가 아닙니다",
      "kameranın adresi \"%1\" geçerli bir IPv4 adresi değil",
      "o endereço da câmera \"%1\" não é um endereço IPv4 válido"}},
    {Message::CameraRefused,
     {"the camera did not accept the settings: its answer did not say ok",
      "摄像机未接受设置：其应答不是 ok", "攝像機未接受設置：其應答不是 ok",
      "카메라가 설정을 받아들이지 않았습니다: 응답이 ok가 아닙니다",
      "kamera ayarları kabul etmedi: yanıtı ok değildi",
      "a câmera não aceitou as configurações: a resposta não foi ok"}},
    {Message::CredentialsRefused,
     {"the camera refused the user name or password", "摄像机拒绝了用户名或密码",
      "攝像機拒絕了用戶名或密碼", "카메라가 사용자 이름 또는 비밀번호를 거부했습니다",
      "kamera kullanıcı adını veya parolayı reddetti",
      "a câmera recusou o nome de usuário ou a senha"}},
    {Message::HttpStatus,
     {"the camera answered HTTP %1", "摄像机应答 HTTP %1", "攝像機應答 HTTP %1",
      "카메라가 HTTP %1(으)로 응답했습니다", "kamera HTTP %1 ile yanıt verdi",
      "a câmera respondeu HTTP %1"}},
    {Message::NoConnectionWithin,
     {"no connection to %1 within %2 s", "%2 秒内未能连接到 %1", "%2 秒內未能連接到 %1",
      "%2초 안에 %1에 연결하지 못했습니다", "%1 adresine %2 sn içinde bağlanılamadı",
      "sem conexão com %1 em %2 s"}},
    {Message::NoConnectionBecause,
     {"no connection to %1: %2", "无法连接到 %1：%2", "無法連接到 %1：%2",
      "%1에 연결하지 못했습니다: %2", "%1 adresine bağlanılamadı: %2", "sem conexão com %1: %2"}},
    {Message::NoConnection,
     {"no connection to %1", "无法连接到 %1", "無法連接到 %1", "%1에 연결하지 못했습니다",
      "%1 adresine bağlanılamadı", "sem conexão com %1"}},
    {Message::TimedOutAt,
     {"the camera at %1 did not answer within %2 s", "%1 的摄像机在 %2 秒内没有应答",
      "%1 的攝像機在 %2 秒內沒有應答", "%1의 카메라가 %2초 안에 응답하지 않았습니다",
      "%1 adresindeki kamera %2 sn içinde yanıt vermedi", "a câmera em %1 não respondeu em %2 s"}},
    {Message::TimedOut,
     {"the camera did not answer within %1 s", "摄像机在 %1 秒内没有应答",
      "攝像機在 %1 秒內沒有應答", "카메라가 %1초 안에 응답하지 않았습니다",
      "kamera %1 sn içinde yanıt vermedi", "a câmera não respondeu em %1 s"}},
    {Message::NoAnswerAt,
     {"the camera at %1 closed the connection without answering",
      "%1 的摄像机未应答就关闭了连接", "%1 的攝像機未應答就關閉了連接",
      "%1의 카메라가 응답 없이 연결을 끊었습니다",
      "%1 adresindeki kamera yanıt vermeden bağlantıyı kapattı",
      "a câmera em %1 fechou a conexão sem responder"}},
    {Message::NoAnswer,
     {"the camera did not answer", "摄像机没有应答", "攝像機沒有應答", "카메라가 응답하지 않았습니다",
      "kamera yanıt vermedi", "a câmera não respondeu"}},
    {Message::AnswerTooLarge,
     {"the camera's answer is larger than %1 bytes", "摄像机的应答超过 %1 字节",
      "攝像機的應答超過 %1 字節", "카메라의 응답이 %1바이트보다 큽니다",
      "kameranın yanıtı %1 bayttan büyük", "a resposta da câmera é maior que %1 bytes"}},
    {Message::TruncatedAnswer,
     {"the camera's answer ended too early", "摄像机的应答过早结束", "攝像機的應答過早結束",
      "카메라의 응답이 너무 일찍 끝났습니다", "kameranın yanıtı erken bitti",
      "a resposta da câmera terminou cedo demais"}},
    {Message::MalformedAnswer,
     {"the camera's answer is malformed: %1", "摄像机的应答格式错误：%1", "攝像機的應答格式錯誤：%1",
      "카메라의 응답 형식이 잘못되었습니다: %1", "kameranın yanıtı bozuk: %1",
      "a resposta da câmera está malformada: %1"}},
    {Message::ValueMissing,
     {"the camera's answer holds no %1", "摄像机的应答中没有 %1", "攝像機的應答中沒有 %1",
      "카메라의 응답에 %1이(가) 없습니다", "kameranın yanıtında %1 yok",
      "a resposta da câmera não contém %1"}},
    {Message::SendFailedBecause,
     {"the command could not be sent: %1", "无法发送命令：%1", "無法發送命令：%1",
      "명령을 보낼 수 없습니다: %1", "komut gönderilemedi: %1",
      "não foi possível enviar o comando: %1"}},
    {Message::SendFailed,
     {"the command could not be sent", "无法发送命令", "無法發送命令", "명령을 보낼 수 없습니다",
      "komut gönderilemedi", "não foi possível enviar o comando"}},
    {Message::NotFound,
     {"the camera is no longer in the list", "摄像机已不在列表中", "攝像機已不在列表中",
      "카메라가 더 이상 목록에 없습니다", "kamera artık listede değil",
      "a câmera não está mais na lista"}},
    {Message::AmbiguousCamera,
     {"nothing sent: two cameras answer with MAC %1 (on %2)",
      "未发送：两台摄像机以 MAC %1 应答（在 %2 上）",
      "未發送：兩台攝像機以 MAC %1 應答（在 %2 上）",
      "보내지 않음: 두 카메라가 MAC %1(으)로 응답합니다(%2)",
      "gönderilmedi: iki kamera MAC %1 ile yanıt veriyor (%2 üzerinde)",
      "nada enviado: duas câmeras respondem com o MAC %1 (em %2)"}},
    {Message::Busy,
     {"another camera operation is still running", "另一项摄像机操作仍在进行",
      "另一項攝像機操作仍在進行", "다른 카메라 작업이 아직 진행 중입니다",
      "başka bir kamera işlemi hâlâ sürüyor", "outra operação de câmera ainda está em andamento"}},
    {Message::FamilyUnavailable,
     {"the %1 search is not running", "%1 搜索未运行", "%1 搜索未運行",
      "%1 검색이 실행되고 있지 않습니다", "%1 araması çalışmıyor",
      "a busca %1 não está em execução"}},
    // Appended once per value the family's command has no room for.
    {Message::PortUnavailable,
     {"%1: cannot bind UDP port %2: %3", "%1：无法绑定 UDP 端口 %2：%3", "%1：無法綁定 UDP 埠 %2：%3",
      "%1: UDP 포트 %2을(를) 열 수 없습니다: %3", "%1: UDP portu %2 açılamıyor: %3",
      "%1: não é possível abrir a porta UDP %2: %3"}},
    {Message::Flooded,
     {"flood: %1 datagrams in one pass, mostly from %2", "泛洪：一轮收到 %1 个数据报，主要来自 %2",
      "泛洪：一輪收到 %1 個資料包，主要來自 %2", "플러드: 한 번에 데이터그램 %1개, 주로 %2에서",
      "yoğun trafik: bir turda %1 datagram, çoğu %2 kaynağından",
      "inundação: %1 datagramas em uma passada, a maioria de %2"}},
    {Message::FloodedFromMany,
     {"flood: %1 datagrams in one pass, from many sources", "泛洪：一轮收到 %1 个数据报，来自许多来源",
      "泛洪：一輪收到 %1 個資料包，來自許多來源", "플러드: 한 번에 데이터그램 %1개, 여러 출처에서",
      "yoğun trafik: bir turda %1 datagram, birçok kaynaktan",
      "inundação: %1 datagramas em uma passada, de muitas origens"}},
    {Message::ListFull,
     {"the list is full: %1 entries that answered least were dropped", "列表已满：丢弃了 %1 个应答最少的条目",
      "列表已滿：捨棄了 %1 個回應最少的項目", "목록이 가득 찼습니다: 응답이 가장 적은 항목 %1개를 버렸습니다",
      "liste dolu: en az yanıt veren %1 kayıt atıldı",
      "a lista está cheia: %1 entradas que menos responderam foram descartadas"}},
    {Message::ReceiveBufferSmall,
     {"the system granted only %1 KiB of receive buffer; answers of many cameras at once may be lost (as root: %2)",
      "系统只分配了 %1 KiB 接收缓冲区；大量摄像机同时应答时可能丢失（以 root 运行：%2）",
      "系統只分配了 %1 KiB 接收緩衝區；大量攝像機同時應答時可能遺失（以 root 執行：%2）",
      "시스템이 수신 버퍼를 %1 KiB만 주었습니다. 많은 카메라의 응답이 한꺼번에 오면 잃을 수 있습니다(root로: %2)",
      "sistem yalnızca %1 KiB alma arabelleği verdi; aynı anda çok kamera yanıtlarsa bazıları kaybolabilir (root olarak: %2)",
      "o sistema concedeu só %1 KiB de buffer de recepção; respostas de muitas câmeras ao mesmo tempo podem se perder (como root: %2)"}},
    {Message::NoAnswerAtAll,
     {"no camera answered; a firewall may be dropping the answers (allow them: %1)",
      "没有摄像机应答；防火墙可能丢弃了应答（放行：%1）", "沒有攝像機應答；防火牆可能丟棄了應答（放行：%1）",
      "응답한 카메라가 없습니다. 방화벽이 응답을 막고 있을 수 있습니다(허용: %1)",
      "hiçbir kamera yanıt vermedi; bir güvenlik duvarı yanıtları engelliyor olabilir (izin verin: %1)",
      "nenhuma câmera respondeu; um firewall pode estar descartando as respostas (libere: %1)"}},
    {Message::Confirmed,
     {"confirmed: the camera now reports the new settings", "已确认：摄像机现在报告新的设置",
      "已確認：攝像機現在報告新的設置", "확인됨: 카메라가 이제 새 설정을 알립니다",
      "onaylandı: kamera artık yeni ayarları bildiriyor",
      "confirmado: a câmera agora informa as novas configurações"}},
    {Message::NotApplied,
     {"not applied: the camera still reports its old settings (wrong user name or password, or refused)",
      "未生效：摄像机仍报告旧的设置（用户名或密码错误，或被拒绝）",
      "未生效：攝像機仍報告舊的設置（用戶名或密碼錯誤，或被拒絕）",
      "적용되지 않음: 카메라가 아직 이전 설정을 알립니다(사용자 이름이나 비밀번호가 틀렸거나 거부됨)",
      "uygulanmadı: kamera hâlâ eski ayarlarını bildiriyor (kullanıcı adı veya parola yanlış ya da reddedildi)",
      "não aplicado: a câmera ainda informa as configurações antigas (usuário ou senha errados, ou recusado)"}},
    {Message::PartlyApplied,
     {"partly applied: the camera still reports other values for %1", "部分生效：摄像机报告的 %1 仍不同",
      "部分生效：攝像機報告的 %1 仍不同", "일부만 적용됨: 카메라가 %1 항목을 다르게 알립니다",
      "kısmen uygulandı: kamera %1 için hâlâ başka değerler bildiriyor",
      "aplicado em parte: a câmera ainda informa outros valores para %1"}},
    {Message::NotSeenReachable,
     {"not seen: the camera did not answer within %1 s (it may be restarting); it should now be at %2, which this PC can reach",
      "未见应答：摄像机在 %1 秒内没有应答（可能正在重启）；它现在应在 %2，本机可以访问",
      "未見應答：攝像機在 %1 秒內沒有應答（可能正在重啟）；它現在應在 %2，本機可以訪問",
      "응답 없음: 카메라가 %1초 안에 응답하지 않았습니다(재시작 중일 수 있음). 이제 %2에 있어야 하며 이 PC에서 접근할 수 있습니다",
      "görülmedi: kamera %1 s içinde yanıt vermedi (yeniden başlıyor olabilir); şimdi %2 adresinde olmalı, bu bilgisayar oraya ulaşabilir",
      "não vista: a câmera não respondeu em %1 s (pode estar reiniciando); agora deve estar em %2, que este PC alcança"}},
    {Message::NotSeenElsewhere,
     {"not seen: the camera did not answer within %1 s; it should now be at %2, outside this PC's subnets",
      "未见应答：摄像机在 %1 秒内没有应答；它现在应在 %2，不在本机的子网内",
      "未見應答：攝像機在 %1 秒內沒有應答；它現在應在 %2，不在本機的子網內",
      "응답 없음: 카메라가 %1초 안에 응답하지 않았습니다. 이제 %2에 있어야 하며 이 PC의 서브넷 밖입니다",
      "görülmedi: kamera %1 s içinde yanıt vermedi; şimdi bu bilgisayarın alt ağları dışındaki %2 adresinde olmalı",
      "não vista: a câmera não respondeu em %1 s; agora deve estar em %2, fora das sub-redes deste PC"}},
    {Message::NotCarried,
     {"; %1 not carried by %2 cameras", "；%2 摄像机不支持 %1", "；%2 攝像機不支持 %1",
      "; %1 항목은 %2 카메라에 전달되지 않습니다", "; %1, %2 kameralarına iletilmez",
      "; as câmeras %2 não recebem %1"}},
};

// Pairs a record field name, as the outcomes name fields, with its label in each language.
struct FieldRow {
    std::string_view field;
    LanguageRow label;
};

// Labels for the fields an outcome can name; fieldLabel shows any field not listed here under its
// record name.
const FieldRow kFieldLabels[] = {
    {"szIP", {"IP", "IP 地址", "IP 地址", "IP주소", "IP", "IP"}},
    {"szSubMask", {"Sub Mask", "子网掩码", "子網掩碼", "서브넷마스크", "Ağ maskesi", "Sub-máscara"}},
    {"szGateway", {"Gateway", "网关", "網關", "게이트웨이", "Ağ geçidi", "Gateway"}},
    {"szDnsServer",
     {"Primary DNS", "主DNS服务器", "主DNS服務器", "기본DNS서버", "İlk DNS", "DNS primário"}},
    {"szDnsServer2",
     {"Secondary DNS", "备用DNS服务器", "備用DNS服務器", "보조DNS서버", "İkinci DNS",
      "DNS secundário"}},
    {"szName", {"Name", "名称", "名稱", "이름", "Ad", "Nome"}},
    {"Port", {"HTTP Port", "端口", "HTTP端口", "HTTP포트", "HTTP Port", "Porta HTTP"}},
    {"IpAss", {"Network", "连网方式", "連網方式", "연결방식", "Network", "Rede"}},
    {"bDnsServerAuto", {"DNS", "DNS", "DNS", "DNS", "DNS", "DNS"}},
};

// Overload for this file's Message; forwards to the template over kMessages.
QString pattern(Message message, Language language)
{
    return pattern(kMessages, message, language);
}

// Reads a std::string as UTF-8, as QString::fromStdString does.
QString utf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// Uses the family's name when familyOf knows the kind; otherwise the kind's number, e.g. 7 shows
// as "7".
QString familyName(std::int32_t kind)
{
    const DeviceFamily *family = familyOf(kind);
    if (!family)
        return QString::number(kind);
    return QString::fromUtf8(family->name.data(), static_cast<qsizetype>(family->name.size()));
}

// Arguments go in with one pass each, so a "%1" inside a camera's or the system's text stays
// as it is instead of being taken for a placeholder.
QString format(Message message, Language language)
{
    return pattern(message, language);
}

QString format(Message message, Language language, const QString &a)
{
    return pattern(message, language).arg(a);
}

// %1 takes a and %2 takes b wherever they stand in the pattern, which lets the Chinese
// NoConnectionWithin text name the seconds before the address.
QString format(Message message, Language language, const QString &a, const QString &b)
{
    return pattern(message, language).arg(a, b);
}

// count is formatted once because many codes print it: an HTTP status, seconds waited, a byte
// limit, a port, or a number of commands, datagrams or entries.
QString mainText(const Outcome &o, Language l)
{
    const QString count = QString::number(o.count);
    // There is no default case, so a code without a case falls through to the empty return below.
    switch (o.code) {
    case OutcomeCode::Sent:
        // Exactly one gives the sentence without a number; zero or more give the plural, e.g. 3
        // reads "3 setting commands were sent".
        return o.count == 1 ? format(Message::SentOne, l) : format(Message::SentMany, l, count);
    case OutcomeCode::Accepted:
        return format(Message::Accepted, l);
    case OutcomeCode::InformationRead:
        return format(Message::InformationRead, l);
    case OutcomeCode::NothingToChange:
        return format(Message::NothingToChange, l);
    // The field is shown by its label, e.g. szGateway as "Gateway" in English, and the refused
    // value is quoted as typed.
    case OutcomeCode::BadField:
        // An address's refusal explains the expected form.
        return format(isAddressField(o.field) ? Message::BadAddressField : Message::BadOtherField,
                      l, fieldLabel(o.field, l), utf8(o.value));
    case OutcomeCode::BadCameraAddress:
        return format(Message::BadCameraAddress, l, utf8(o.value));
    case OutcomeCode::BadCameraField:
        return format(Message::BadCameraField, l, fieldLabel(o.field, l), utf8(o.value));
    case OutcomeCode::CameraRefused:
        return format(Message::CameraRefused, l);
    case OutcomeCode::CredentialsRefused:
        return format(Message::CredentialsRefused, l);
    // The status number travels in count, e.g. 404 gives "the camera answered HTTP 404".
    case OutcomeCode::HttpStatus:
        return format(Message::HttpStatus, l, count);
    // Three forms by what is known: a positive count is the time-out in seconds; otherwise a
    // detail gives the system's reason; otherwise only the address in value is named.
    case OutcomeCode::NoConnection:
        if (o.count > 0)
            return format(Message::NoConnectionWithin, l, utf8(o.value), count);
        if (!o.detail.empty())
            return format(Message::NoConnectionBecause, l, utf8(o.value), utf8(o.detail));
        return format(Message::NoConnection, l, utf8(o.value));
    // An address in value picks the form that names it; count holds the seconds in either form.
    case OutcomeCode::TimedOut:
        if (!o.value.empty())
            return format(Message::TimedOutAt, l, utf8(o.value), count);
        return format(Message::TimedOut, l, count);
    // An address in value picks the form that says the camera closed the connection; without one
    // the line only says there was no answer.
    case OutcomeCode::NoAnswer:
        if (!o.value.empty())
            return format(Message::NoAnswerAt, l, utf8(o.value));
        return format(Message::NoAnswer, l);
    // count is the size limit in bytes that the answer passed.
    case OutcomeCode::AnswerTooLarge:
        return format(Message::AnswerTooLarge, l, count);
    case OutcomeCode::TruncatedAnswer:
        return format(Message::TruncatedAnswer, l);
    case OutcomeCode::MalformedAnswer:
        return format(Message::MalformedAnswer, l, utf8(o.value));
    // The missing key, such as "uid" or "P2PUID", is shown as it stands in field, with no label.
    case OutcomeCode::ValueMissing:
        return format(Message::ValueMissing, l, utf8(o.field));
    case OutcomeCode::SendFailed:
        if (!o.detail.empty())
            return format(Message::SendFailedBecause, l, utf8(o.detail));
        return format(Message::SendFailed, l);
    case OutcomeCode::NotFound:
        return format(Message::NotFound, l);
    // value is the MAC both cameras answered with; detail fills the "on" part.
    case OutcomeCode::AmbiguousCamera:
        return format(Message::AmbiguousCamera, l, utf8(o.value), utf8(o.detail));
    case OutcomeCode::Busy:
        return format(Message::Busy, l);
    // familyName shows an unknown kind as its number.
    case OutcomeCode::FamilyUnavailable:
        return format(Message::FamilyUnavailable, l, familyName(o.kind));
    case OutcomeCode::PortUnavailable:
        // Three arguments, so the pattern is filled with a single arg call: the family, the port
        // from count, then the system's reason from detail.
        return pattern(Message::PortUnavailable, l).arg(familyName(o.kind), count, utf8(o.detail));
    // An empty value means no single source is named, so the many-sources form is used with only
    // the datagram count.
    case OutcomeCode::Flooded:
        if (o.value.empty())
            return format(Message::FloodedFromMany, l, count);
        return format(Message::Flooded, l, count, utf8(o.value));
    // count is the number of entries dropped.
    case OutcomeCode::ListFull:
        return format(Message::ListFull, l, count);
    // count is the granted buffer in KiB; value is the text shown after "as root".
    case OutcomeCode::ReceiveBufferSmall:
        return format(Message::ReceiveBufferSmall, l, count, utf8(o.value));
    // value is the text shown after "allow them".
    case OutcomeCode::NoAnswerAtAll:
        return format(Message::NoAnswerAtAll, l, utf8(o.value));
    case OutcomeCode::Confirmed:
        return format(Message::Confirmed, l);
    case OutcomeCode::NotApplied:
        return format(Message::NotApplied, l);
    // The comma-joined field names are split back and labelled, e.g. value "Port,szIP" in English
    // gives "HTTP Port, IP".
    case OutcomeCode::PartlyApplied: {
        QStringList labels;
        for (const std::string &field : differingFields(o))
            labels << fieldLabel(field, l);
        return format(Message::PartlyApplied, l, labels.join(QStringLiteral(", ")));
    }
    // Only a detail of exactly "reachable" picks the reachable form; any other detail, empty
    // included, gives the outside-the-subnets form. count is the wait in seconds and value the
    // camera's new address.
    case OutcomeCode::NotSeen:
        return format(o.detail == "reachable" ? Message::NotSeenReachable : Message::NotSeenElsewhere, l, count,
                      utf8(o.value));
    }
    // Reached only for a code outside the enum's named values; the result is then empty text.
    return {};
}

} // namespace

// Each not-carried field adds a clause after the main text, e.g. notCarried {"Port"} appends ";
// HTTP Port not carried by X cameras" in English, where X is the family's name or the kind's
// number.
QString outcomeText(const Outcome &outcome, Language language)
{
    QString text = mainText(outcome, language);
    // Looked up once, since every clause names the same family.
    const QString family = familyName(outcome.kind);
    for (const std::string &field : outcome.notCarried)
        text += format(Message::NotCarried, language, fieldLabel(field, language), family);
    return text;
}

// An exact-name search; an unknown field such as "uid" comes back as its own text, so the message
// still names it.
QString fieldLabel(std::string_view field, Language language)
{
    for (const FieldRow &row : kFieldLabels)
        if (row.field == field)
            return textIn(row.label, language);
    return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

// The tokens are fixed camelCase words, so they stay the same whatever the interface language.
const char *outcomeCodeName(OutcomeCode code)
{
    switch (code) {
    case OutcomeCode::Sent:
        return "sent";
    case OutcomeCode::Accepted:
        return "accepted";
    case OutcomeCode::InformationRead:
        return "informationRead";
    case OutcomeCode::NothingToChange:
        return "nothingToChange";
    case OutcomeCode::BadField:
        return "badField";
    case OutcomeCode::BadCameraAddress:
        return "badCameraAddress";
    case OutcomeCode::BadCameraField:
        return "badCameraField";
    case OutcomeCode::CameraRefused:
        return "cameraRefused";
    case OutcomeCode::CredentialsRefused:
        return "credentialsRefused";
    case OutcomeCode::HttpStatus:
        return "httpStatus";
    case OutcomeCode::NoConnection:
        return "noConnection";
    case OutcomeCode::TimedOut:
        return "timedOut";
    case OutcomeCode::NoAnswer:
        return "noAnswer";
    case OutcomeCode::AnswerTooLarge:
        return "answerTooLarge";
    case OutcomeCode::TruncatedAnswer:
        return "truncatedAnswer";
    case OutcomeCode::MalformedAnswer:
        return "malformedAnswer";
    case OutcomeCode::ValueMissing:
        return "valueMissing";
    case OutcomeCode::SendFailed:
        return "sendFailed";
    case OutcomeCode::NotFound:
        return "notFound";
    case OutcomeCode::AmbiguousCamera:
        return "ambiguousCamera";
    case OutcomeCode::Busy:
        return "busy";
    case OutcomeCode::FamilyUnavailable:
        return "familyUnavailable";
    case OutcomeCode::PortUnavailable:
        return "portUnavailable";
    case OutcomeCode::Flooded:
        return "flooded";
    case OutcomeCode::ListFull:
        return "listFull";
    case OutcomeCode::ReceiveBufferSmall:
        return "receiveBufferSmall";
    case OutcomeCode::NoAnswerAtAll:
        return "noAnswerAtAll";
    case OutcomeCode::Confirmed:
        return "confirmed";
    case OutcomeCode::NotApplied:
        return "notApplied";
    case OutcomeCode::PartlyApplied:
        return "partlyApplied";
    case OutcomeCode::NotSeen:
        return "notSeen";
    }
    // Reached only for a value outside the enum's named codes.
    return "unknown";
}
