#include "ui/texts/CredentialsDialogTexts.h"

namespace {

// Exact texts, accelerators included. The Portuguese column is the dialog's design texts,
// Chinese caption and Polish captions alike, and the Turkish field captions have no colon.
constexpr TextRow kTexts[] = {
    {"caption",
     {"Validate Authentication", "请输入IPCamera 用户及密码", "權限", "권한", "Giriş",
      "请输入IPCamera 用户及密码"}},
    {"Label1", {"Account:", "账号:", "帳號:", "사용자아이디:", "Kullanıcı adı", "Konto:"}},
    {"Label2", {"Password:", "密码:", "密碼:", "비밀번호:", "Parola", "Hasło:"}},
    {"btnOK", {"&OK", "确定", "確定(&O)", "확인(&O)", "&Tamam", "OK"}},
    {"btnCancel", {"&Cancel", "取消", "取消(&C)", "취소(&C)", "&İptal", "Anuluj"}},
};

} // namespace

std::span<const TextRow> credentialsDialogTexts()
{
    return kTexts;
}
