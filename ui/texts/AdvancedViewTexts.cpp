#include "ui/texts/AdvancedViewTexts.h"

namespace {

// Texts stand exactly as the window has always shown them, odd blanks, the Korean item's
// missing parenthesis and the older Portuguese version number included.
constexpr TextRow kTexts[] = {
    // Items of the network-type list: 0 PPPoE, 1 dynamic address, 2 fixed address.
    {"cbbnettype.0",
     {"PPPoE", "ADSL虚拟拨号（PPPoE）", "ADSL虛擬撥號（PPPoE）", "ADSL가상(PPPoE", "PPPoE", "PPPoE"}},
    {"cbbnettype.1",
     {"Dynamic IP", "自动获取IP地址（动态IP）", "自動獲取IP地址（動態IP）", "자동IP주소(유동IP)", "Dinamik IP",
      " IP Dinâmico"}},
    {"cbbnettype.2",
     {"Fixed IP", "固定的IP地址（静态IP）", "固定的IP地址（靜態IP）", "고정IP주소(고정IP)", "Statik IP", "IP Fixo"}},
    // Captions of the pages, labels, groups, buttons and list columns.
    {"ComputerTabSheet",
     {"Current Computer", "当前电脑信息", "當前電腦信息", "현재 PC ", " Kullanılan bilgisayar",
      "Computador atual"}},
    {"lblCard", {"Network Card:", "网卡:", "網卡:", "랜카드:", "Network Kartı:", "Cartão de rede:"}},
    {"Label1", {"IP:", "IP 地址:", "IP   地址:", "IP주소:", "IP:", "IP:"}},
    {"Label7", {"Sub Mask:", "子网掩码:", "子网掩码:", "서브넷마스크", "Ağ Maskesi:", "Sub-máscara:"}},
    {"Label9", {"Gateway:", "网关:", "網關:", "게이트웨이:", "Ağ geçidi:", "Gateway:"}},
    {"Label10", {"Primary DNS:", "主DNS服务器:", "主DNS服務器:", "기본DNS서버:", "İlk DNS:", " DNS primário:"}},
    {"Label12",
     {"Secondary DNS:", "备用DNS服务器:", "備用DNS服務器:", "보조DNS서버:", "İkinci DNS:", " DNS secundário:"}},
    {"TeGroupBox2", {"Equipments", "设备列表", "設備列表", "장치목록", "Cihazlar", "Equipamentos"}},
    {"ListView.0", {"Series", "系列", "系列", "시리즈", "Seri", "Série"}},
    {"ListView.1", {"Name", "名称", "名稱", "이름", "Ad", "Nome"}},
    {"ListView.2", {"IP", "IP 地址", "IP地址", "IP주소", "IP", "IP"}},
    {"lblDevNum", {"Count:", "合计:", "合计:", "공유장치:", "Toplam Cihaz:", "Count:"}},
    {"GroupBox1",
     {"Equipment Information", "设备信息", "設備信息", "장치정보", "Cihaz bilgisi",
      "Informações do equipamento"}},
    {"TabSheet1", {"General", "基本信息", "基本信息", "기본정보", "Genel", "Geral"}},
    {"TabSheet2", {"Others", "其他信息", "其他信息", "기타정보", "Diğerleri", "Outros"}},
    {"Label2", {"Name:", "名称", "名稱:", "이름:", "Ad:", "Nome:"}},
    {"Label3", {"HTTP Port:", "端口", "HTTP端口:", "HTTP포트:", "HTTP Port:", "Porta HTTP:"}},
    {"Label4", {"Network:", "连网方式", "連網方式:", "연결방식:", "Network:", "Rede:"}},
    {"Label5", {"IP:", "IP 地址", "IP 地址:", "IP주소:", "IP:", "IP:"}},
    {"Label6", {"Sub Mask:", "子网掩码", "子網掩碼:", "서브넷마스크:", "Ağ maskesi:", "Sub-máscara:"}},
    {"Label8", {"Gateway:", "网关", "網關:", "게이트웨이:", "Ağ geçidi:", "Gateway:"}},
    {"rbfix", {"Custom", "固定", "指定", "지정", "Varsayılan", "Personalizar"}},
    {"rbauto", {"Auto", "自动获取", "自動獲取", "자동수집", "Otomatik", "Automático"}},
    {"Label11", {"Primary DNS:", "主DNS服务器", "主DNS服務器:", "기본DNS서버:", "İlk DNS:", "DNS primário:"}},
    {"Label13",
     {"Secondary DNS:", "备用DNS服务器", "備用DNS服務器:", "보조DNS서버:", "İkinci DNS:", "DNS secundário:"}},
    {"Label14",
     {"Inner access:", "内网访问地址", "內部訪問地址:", "내부접속주소:", "Yerel giriş:", "Acesso interno:"}},
    {"Label15", {"Outer access:", "外网访问地址", "外部訪問地址:", "외부접속주소:", "Dış giriş:", "Acesso externo:"}},
    {"btnopenin", {"Open", "打开", "打開", "열기", "Aç", "Abrir"}},
    {"btnopenout", {"Open", "打开", "打開", "열기", "Aç", "Abrir"}},
    {"GetParamBtn", {"Get Information", "获取", "获取", "설정가져오기", "Bilgi al", "Obter informações"}},
    {"Label17", {"Version", "版本", "版本", "버전", "Versiyon", "Versão"}},
    {"lblPreMac", {"MAC", "MAC 地址", "MAC   值", "MAC값", "MAC", "MAC"}},
    {"lbl1", {"WEB Version", "WEB 版本", "WEB 版本", "WEB버전", "WEB Versiyonu", "Versão WEB"}},
    {"lbl2",
     {"The version is SE-2.53.31.30", "软件版本为 SE-2.53.31.30", "软件版本为 SE-2.53.31.30",
      "프로그램 입니다. SE-2.53.31.30", "Versiyon SE-2.53.31.30", "A versão é SE-2.53.31.29"}},
    // The window caption and the texts the window reads later (count label, port warning).
    {"caption",
     {"Search IP Camera", "查找器", "網絡攝像機·搜索配置設備", "IP카메라.장치검색", "IP Kamera Ara",
      "Procurar Câmera IP"}},
    {"countPrefix", {"Count: ", "合计: ", "共有設備:", "공유장치:", "Toplam Cihaz: ", "Count: "}},
    {"portWarningText",
     {"Please input HTTP port. ", "请输入HTTP端口 ", "請輸入HTTP端口", "HTTP포트를 입력해주시기 바랍니다.",
      " HTTP port gir. ", "Insira a porta HTTP."}},
    {"portWarningCaption", {"Warning ", "警告 ", "警告", "경고", "Uyarı ", "Atenção"}},
    // Ours: what an Open button says when its field holds no http:// or https:// address.
    {"notAWebAddress",
     {"\"%1\" is not a web address (http:// or https://); nothing was opened.",
      "“%1”不是网址（http:// 或 https://），未打开任何内容。",
      "「%1」不是網址（http:// 或 https://），未開啟任何內容。",
      "\"%1\"은(는) 웹 주소(http:// 또는 https://)가 아니므로 아무것도 열지 않았습니다.",
      "\"%1\" bir web adresi değil (http:// veya https://); hiçbir şey açılmadı.",
      "\"%1\" não é um endereço da web (http:// ou https://); nada foi aberto."}},
    // Ours: why the outer address's Open button is off when no remote-access service is set up.
    {"noRemoteAccess",
     {"No remote-access service is set up for this camera, so its outer address cannot be opened.",
      "此摄像机未设置远程访问服务，无法打开外网访问地址。",
      "此攝像機未設定遠端訪問服務，無法打開外部訪問地址。",
      "이 카메라에는 원격 접속 서비스가 설정되어 있지 않아 외부 접속 주소를 열 수 없습니다.",
      "Bu kamerada uzaktan erişim hizmeti ayarlı değil; dış adres açılamaz.",
      "Esta câmera não tem serviço de acesso remoto configurado; o endereço externo não pode ser aberto."}},
    // The button that fills the address fields with the suggested address.
    {"btnUseSuggestion",
     {"Use this address", "使用此地址", "使用此地址", "이 주소 사용", "Bu adresi kullan",
      "Usar este endereço"}},
};

// The rows above that are captions of controls; the list columns, network-type items and
// kept texts are applied by other means.
constexpr std::string_view kControlKeys[] = {
    "ComputerTabSheet", "lblCard", "Label1", "Label7", "Label9", "Label10", "Label12",
    "TeGroupBox2", "lblDevNum", "GroupBox1", "TabSheet1", "TabSheet2", "Label2", "Label3",
    "Label4", "Label5", "Label6", "Label8", "rbfix", "rbauto", "Label11", "Label13",
    "Label14", "Label15", "btnopenin", "btnopenout", "GetParamBtn", "Label17", "lblPreMac",
    "lbl1", "lbl2",
};

} // namespace

std::span<const TextRow> advancedViewTexts()
{
    return kTexts;
}

std::span<const std::string_view> advancedViewControlKeys()
{
    return kControlKeys;
}
