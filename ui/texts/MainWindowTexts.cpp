/*
 * Holds the main window's captions, one UTF-8 text per language in each row, and the items of the
 * language list. Both are static tables handed out as spans, and the rows suit lookups by key.
 */
#include "ui/texts/MainWindowTexts.h"

namespace {

// Exact texts, blanks at either end and accelerators included; the Portuguese Find and
// Apply buttons have always read "Anterior" and "Próximo".
constexpr TextRow kTexts[] = {
    {"Label2", {"Language", "Language", "Language", "디스플레이 언어", "Dil seçimi", "Idioma"}},
    {"btnprev", {"&Find", "查找", "查找(&F)", "검색(&F)", "&Ara", "Anterior"}},
    {"btnNext", {"&Apply", "应用", "應用(&A)", "확인(&A)", "&Uygula", "Próximo"}},
    {"btnclose", {"&Close", "关闭", "關閉", " 닫기", "&Kapat", "Fechar"}},
    {"caption",
     {"ZOVuv Razuva Norvia 2", "搜索IPCamera", "搜索配置設備", "장치검색", "ZOVuv Razuva Norvia 2",
      "ZOVuv Razuva Norvia 2"}},
    {"applicationTitle",
     {"Search IP Camera  Razuva", "网络摄像机*查找器", "網絡攝像機*查找器", "Search IP Camera",
      "ZOVuv Razuva Norvia 2", "ZOVuv Razuva Norvia 2"}},
};

// An item's position here is its index in the list, so reordering these rows changes which
// language each index selects.
constexpr LanguageItem kLanguageItems[] = {
    {"English", Language::English},
    {"中文简体", Language::ChineseSimplified},
    {"中文繁体", Language::ChineseTraditional},
    {"Korean", Language::Korean},
    {"Türkçe", Language::Turkish},
    {"Português", Language::Portuguese},
};

} // namespace

std::span<const TextRow> mainWindowTexts()
{
    return kTexts;
}

std::span<const LanguageItem> languageItems()
{
    return kLanguageItems;
}
