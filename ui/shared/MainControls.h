// The main window's controls and menu as both windows build them: one table each, walked
// in order; only how a kind of control is made is toolkit code.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <variant>

#include "ui/shared/MainLayout.h"
#include "ui/shared/MainView.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::ui::layout {

// The controls in the order they are made; a window keeps them in this order.
enum class Control {
    Label3,
    Label1,
    Label5,
    SpinEdit1,
    Label4,
    AusgewaehlterOrdnerLabel,
    TntMemo1,
    AnzahlEmlDateienLabel,
    ErgebnisNachDatumsetzenLabel,
    TntMemo2,
    UeberpruefenButton,
    DateiDatumAendernButton,
    OrdnerWaehlenButton,
    AbbrechenButton,
    Fortschritt,
    HinweisLabel,
};
inline constexpr std::size_t kControlCount = 16;

// A label is one line that sizes itself to its text, and never takes the focus; a button
// is a bold push button; a list is a list box of lines; the day field is the spin box; the
// progress bar counts to kProgressSteps, takes no focus and is shown only while work runs.
enum class Kind { Label, Button, List, DayField, ProgressBar };
enum class Font { Text, BoldText, List };

struct ControlSpec {
    Control control;
    Kind kind;
    const char* name;          // the object name the tests find it by
    std::u16string_view text;  // a label's or button's text
    Font font;
    Place place;  // a label's width is a start; it follows the text
    // What a screen reader calls a list or the progress bar, which have no text of their own;
    // empty where the control speaks its text (the day field: see kDayFieldLabel).
    std::u16string_view readerName;
    bool enabled = true;
    std::u16string_view toolTip = {};
};

[[nodiscard]] constexpr Place LabelAt(Point at) {
    return {{at.x, at.y, 8, kLabelHeight}, kLeft | kTop};
}

inline constexpr std::array<ControlSpec, kControlCount> kControls{{
    {Control::Label3, Kind::Label, "Label3", texts::kLabel3, Font::Text, LabelAt(kLabel3), {}},
    {Control::Label1, Kind::Label, "Label1", texts::kLabel1, Font::Text, LabelAt(kLabel1), {}},
    {Control::Label5, Kind::Label, "Label5", texts::kLabel5, Font::Text, LabelAt(kLabel5), {}},
    {Control::SpinEdit1,
     Kind::DayField,
     "SpinEdit1",
     {},
     Font::List,
     kSpinEdit1,
     {},
     true,
     texts::kSpinEditTip},
    {Control::Label4, Kind::Label, "Label4", texts::kLabel4, Font::Text, LabelAt(kLabel4), {}},
    {Control::AusgewaehlterOrdnerLabel,
     Kind::Label,
     "AusgewaehlterOrdnerLabel",
     texts::kNoValue,
     Font::Text,
     LabelAt(kAusgewaehlterOrdnerLabel),
     {}},
    {Control::TntMemo1, Kind::List, "TntMemo1", {}, Font::List, kTntMemo1, texts::kFileListName},
    {Control::AnzahlEmlDateienLabel,
     Kind::Label,
     "AnzahlEmlDateienLabel",
     texts::kNoValue,
     Font::Text,
     LabelAt(kAnzahlEmlDateienLabel),
     {}},
    {Control::ErgebnisNachDatumsetzenLabel,
     Kind::Label,
     "ErgebnisNachDatumsetzenLabel",
     texts::kNoValue,
     Font::Text,
     LabelAt(kErgebnisNachDatumsetzenLabel),
     {}},
    {Control::TntMemo2, Kind::List, "TntMemo2", {}, Font::List, kTntMemo2, texts::kResultListName},
    {Control::UeberpruefenButton,
     Kind::Button,
     "UeberpruefenButton",
     texts::kUeberpruefenButton,
     Font::BoldText,
     kUeberpruefenButton,
     {},
     false},
    {Control::DateiDatumAendernButton,
     Kind::Button,
     "DateiDatumAendernButton",
     texts::kDateiDatumAendernButton,
     Font::BoldText,
     kDateiDatumAendernButton,
     {},
     false},
    {Control::OrdnerWaehlenButton,
     Kind::Button,
     "OrdnerWaehlenButton",
     texts::kOrdnerWaehlenButton,
     Font::BoldText,
     kOrdnerWaehlenButton,
     {}},
    {Control::AbbrechenButton,
     Kind::Button,
     "AbbrechenButton",
     texts::kAbbrechenButton,
     Font::BoldText,
     kAbbrechenButton,
     {}},
    {Control::Fortschritt,
     Kind::ProgressBar,
     "Fortschritt",
     {},
     Font::Text,
     kFortschritt,
     texts::kProgressName},
    {Control::HinweisLabel,
     Kind::Label,
     "HinweisLabel",
     {},
     Font::Text,
     {{kHinweisLabel.x, kHinweisLabel.y, 8, kLabelHeight}, kLeft | kBottom},
     {}},
}};

// A screen reader names the day field by the sentence beside it.
inline constexpr Control kDayFieldLabel = Control::Label4;

// Tab goes through the controls in this order.
inline constexpr std::array kTabOrder = {Control::OrdnerWaehlenButton,
                                         Control::DateiDatumAendernButton,
                                         Control::UeberpruefenButton,
                                         Control::TntMemo1,
                                         Control::AbbrechenButton,
                                         Control::TntMemo2,
                                         Control::SpinEdit1};

[[nodiscard]] constexpr const ControlSpec& SpecOf(Control control) {
    return kControls[static_cast<std::size_t>(control)];
}

// Whether a control keeps its distances to other edges than the top and the left, and so
// moves or grows with the window.
[[nodiscard]] constexpr bool Anchored(const ControlSpec& spec) {
    return spec.place.edges != (kLeft | kTop);
}

// The place of the anchored `control`, laid out at `design` (in the window's pixels), in a
// client area grown by `grow`: as Anchor places it, but in a client area lower than the
// layout's, the lists give up their height first, as `given` (GiveUpHeight) says.
[[nodiscard]] ScreenBox AnchorControl(Control control, ScreenBox design, unsigned edges, Size grow,
                                      HeightGivenUp given);

// The menu commands, in the order the menus list them.
enum class Command {
    Rueckgaengig1,
    BerichtSpeichern1,
    Beenden1,
    Hilfedatei1,
    info,
    WebsitevonVelmora1
};
inline constexpr std::size_t kCommandCount = 6;

struct MenuItem {
    Command command;
    const char* name;  // the object name the tests find it by
    std::u16string_view text;
    bool separatorBefore = false;
};

// A checkable command of the menu "Optionen": the option it switches, the object name the
// tests find it by, its text, and its key in the settings file.
struct OptionItem {
    Option option;
    const char* name;
    std::u16string_view text;
    std::string_view key;
};
inline constexpr std::array<OptionItem, kOptionCount> kOptionItems{{
    {Option::DatumNachRfc5322, "DatumNachRfc5322", texts::kMenuRfc5322, "rfc5322"},
    {Option::MaildirOrdner, "MaildirOrdner", texts::kMenuMaildir, "maildir"},
}};

struct MenuSpec {
    const char* name;
    std::u16string_view text;
    std::span<const MenuItem> items;
    bool options = false;  // lists kOptionItems instead of items
};

inline constexpr std::array<MenuItem, 3> kDateiItems{{
    {Command::Rueckgaengig1, "Rueckgaengig1", texts::kMenuRueckgaengig},
    {Command::BerichtSpeichern1, "BerichtSpeichern1", texts::kMenuBericht},
    {Command::Beenden1, "Beenden1", texts::kMenuBeenden, true},
}};
inline constexpr std::array<MenuItem, 3> kHilfeItems{{
    {Command::Hilfedatei1, "Hilfedatei1", texts::kMenuHilfethemen},
    {Command::info, "info", texts::kMenuInfo},
    {Command::WebsitevonVelmora1, "WebsitevonVelmora1", texts::kMenuWebsite},
}};
// The menu bar, left to right.
inline constexpr std::array<MenuSpec, 3> kMenus{{
    {"Datei1", texts::kMenuDatei, kDateiItems},
    {"Optionen1", texts::kMenuOptionen, {}, true},
    {"Hilfe1", texts::kMenuHilfe, kHilfeItems},
}};

// What each input that work locks is, in the order of ui::Input: a control of the table or a
// menu command.
using Lockable = std::variant<Control, Command>;
inline constexpr std::array<Lockable, 6> kLockables{
    Control::OrdnerWaehlenButton, Control::UeberpruefenButton, Control::DateiDatumAendernButton,
    Control::SpinEdit1,           Command::Rueckgaengig1,      Command::BerichtSpeichern1};
static_assert(static_cast<std::size_t>(Input::ReportCommand) + 1 == kLockables.size());

[[nodiscard]] constexpr Lockable LockableOf(Input input) {
    return kLockables[static_cast<std::size_t>(input)];
}

}  // namespace solvane::ui::layout
