// The menu commands of the Windows window and its about box.
#include "WindowFixture.h"
#include "solvane/Version.h"
#include "tests/support/JournalFolder.h"
#include "ui/shared/HelpPlaces.h"
#include "ui/win32/ProgramFolder.h"

namespace solvane::win32::testing {
namespace {

// Sends the window's menu commands as WM_COMMAND messages and checks what follows from them: check
// marks, closing, what goes to the desktop, and the about box. Command sends the choice with a
// high word of 0, which marks it as a menu's, and then pumps, so that messages the handler posted
// are worked off before the test looks. The tests share the fixture's window, scripted dialogs and
// about box. Where a window must start in another folder, or the first one is already closed, a
// test builds its own window with its own ScriptedDialogs.
void Command(TMainForm& form, int command) {
    SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    Pump(form);
}

// The option's command sets and takes away its check mark.
TEST_F(WindowTest, TheRfc5322OptionIsCheckedWhenSwitchedOn) {
    const int id = OptionId(ui::Option::DatumNachRfc5322);
    // Asks the menu anew at each call and finds the entry by id, so its position doesn't matter.
    // An id the menu lacks gives all bits set, which reads as checked both times and fails the
    // first expectation below.
    const auto checked = [&] {
        return (GetMenuState(form.Optionen1, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) !=
               0;
    };
    // The starting state is read, not assumed; the second command puts it back as it was found.
    const bool before = checked();
    Command(form, id);
    EXPECT_EQ(checked(), !before);
    Command(form, id);
    EXPECT_EQ(checked(), before);
}

TEST_F(WindowTest, BeendenAndAbbrechenCloseTheWindow) {
    Command(form, kBeenden1Id);
    EXPECT_FALSE(IsWindow(form.Handle()));

    // The fixture's window is gone by now, so the button is tried on a window of its own.
    ScriptedDialogs other;
    TMainForm second(other, GetModuleHandleW(nullptr), false);
    second.Show(SW_SHOWNORMAL);
    SendMessageW(second.AbbrechenButton, BM_CLICK, 0, 0);
    Pump(second);
    EXPECT_FALSE(IsWindow(second.Handle()));
}

// Each option of "Optionen" is a command whose check mark follows it.
TEST_F(WindowTest, EachOptionIsCheckedWhenSwitchedOn) {
    // Written where no other test's window reads it meanwhile.
    const solvane::testing::TempDir config;
    // Declared after config and so destroyed before it, while the folder still exists.
    const solvane::testing::SettingsIn settingsIn(config.path());
    for (const ui::Option option : {ui::Option::DatumNachRfc5322, ui::Option::MaildirOrdner}) {
        const auto checked = [&] {
            return (GetMenuState(form.Optionen1, static_cast<UINT>(OptionId(option)),
                                 MF_BYCOMMAND) &
                    MF_CHECKED) != 0;
        };
        const bool before = checked();
        Command(form, OptionId(option));
        EXPECT_EQ(checked(), !before);
        Command(form, OptionId(option));
        EXPECT_EQ(checked(), before);
    }
}

TEST_F(WindowTest, TheWebSiteGoesToTheDesktopAsAnAddress) {
    Command(form, kWebsitevonVelmora1Id);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(W(dialogs.opened[0].target), L"https://www.velmora.example/");
    // The flag tells an address from a path; the help file's tests expect it to be true.
    EXPECT_FALSE(dialogs.opened[0].file);
    EXPECT_TRUE(dialogs.messages.empty());

    // The desktop now refuses. The whole list of messages is compared, so one message must come
    // and no second one.
    dialogs.desktopOpens = false;
    Command(form, kWebsitevonVelmora1Id);
    EXPECT_EQ(W(dialogs.messages),
              std::vector<std::wstring>{L"Die Website \"https://www.velmora.example/\" ließ sich "
                                        L"nicht öffnen. Ist ein Web-Browser eingerichtet?"});
}

// The working folder of the process while it lives.
class InFolder {
  public:
    // The old folder has to be read before the change. On success the call returns the length
    // without the closing null, and resize cuts the buffer to exactly the path.
    explicit InFolder(const std::string& folder) : old_(MAX_PATH, L'\0') {
        old_.resize(GetCurrentDirectoryW(MAX_PATH, old_.data()));
        SetCurrentDirectoryW(W(folder).c_str());
    }
    // The working folder belongs to the whole process, so later tests would start in the wrong
    // place without this. Windows also doesn't remove a folder while it is a process's working
    // folder.
    ~InFolder() { SetCurrentDirectoryW(old_.c_str()); }

  private:
    std::wstring old_;
};

TEST_F(WindowTest, HelpIsLookedForInTheStartFolderThenBesideTheProgram) {
    const std::string start = dir.MakeFolder("start");
    // Must come before the window is built, whose StartFolder is expected to be this folder.
    const InFolder inStart(start);
    ScriptedDialogs scripted;
    TMainForm started(scripted, GetModuleHandleW(nullptr), false);
    EXPECT_EQ(started.StartFolder(), W(start) + L"\\");

    // By Windows' rules: backslashes, the documentation folder found from the program's.
    const std::wstring program = ProgramFolder();
    const ui::HelpLookup help = ui::LookUpHelp(U16(started.StartFolder()), U16(program));
    EXPECT_EQ(help.found, std::nullopt);
    // The order is the order of the search. For a program in C:\Solvane\bin the third folder is
    // C:\Solvane\share\doc\solvane: the last part of the path is cut off and the documentation's
    // path added. The start folder appears here without its closing backslash.
    EXPECT_EQ(help.folders,
              (std::vector<std::u16string>{
                  U16(W(start)), U16(program),
                  U16(program.substr(0, program.find_last_of(L'\\')) + L"\\share\\doc\\solvane")}));

    // None there: the message names the folders looked in.
    SendMessageW(started.Handle(), WM_COMMAND, MAKEWPARAM(kHilfedatei1Id, 0), 0);
    ASSERT_EQ(scripted.messages.size(), 1u);
    // A search back from position 0 can match only at the beginning, so this tests how the message
    // starts. The folders after the first depend on where the test program lies.
    EXPECT_EQ(W(scripted.messages[0])
                  .rfind(L"Die Hilfedatei \"Solvane-Hilfe.pdf\" wurde nicht "
                         L"gefunden. Gesucht in:\n" +
                             W(start) + L"\n",
                         0),
              0u)
        << W(scripted.messages[0]);
    EXPECT_TRUE(scripted.opened.empty());

    // A folder of that name doesn't count; a later file does.
    dir.MakeFolder("start/Solvane-Hilfe.pdf/x");
    const std::string pdf = dir.Write("other/Solvane-Hilfe.pdf", "%PDF");
    EXPECT_EQ(ui::LookUpHelp(U16(started.StartFolder()), U16(W(dir / "other"))).found, U16(W(pdf)));
}

TEST_F(WindowTest, HelpFoundInTheStartFolderIsOpenedOrTheFailureSaid) {
    const std::string start = dir.MakeFolder("start");
    const std::string pdf = dir.Write("start/Solvane-Hilfe.pdf", "%PDF");
    const InFolder inStart(start);
    ScriptedDialogs scripted;
    TMainForm started(scripted, GetModuleHandleW(nullptr), false);
    SendMessageW(started.Handle(), WM_COMMAND, MAKEWPARAM(kHilfedatei1Id, 0), 0);
    ASSERT_EQ(scripted.opened.size(), 1u);
    EXPECT_EQ(W(scripted.opened[0].target), W(pdf));
    EXPECT_TRUE(scripted.opened[0].file);
    EXPECT_TRUE(scripted.messages.empty());

    scripted.desktopOpens = false;
    SendMessageW(started.Handle(), WM_COMMAND, MAKEWPARAM(kHilfedatei1Id, 0), 0);
    EXPECT_EQ(W(scripted.messages),
              std::vector<std::wstring>{L"Die Hilfedatei \"" + W(pdf) +
                                        L"\" ließ sich nicht öffnen. Ist ein Programm zum "
                                        L"Anzeigen von PDF-Dateien eingerichtet?"});
}

TEST_F(WindowTest, InfoShowsTheAboutBoxWithItsTexts) {
    std::vector<std::wstring> seen;
    // Runs at each showing in place of a real modal box, and reads the labels in the order of the
    // texts expected below.
    dialogs.onAbout = [&seen, this] {
        const TAboutBox& box = about;
        for (HWND label : {box.ProductName, box.Label3, box.Label4, box.Version, box.Copyright,
                           box.Label2, box.Label1, box.OKButton}) {
            seen.push_back(TextOf(label));
        }
    };
    // Shown twice, so that a text lost or changed after the first showing would be noticed: 8
    // texts each time, 16 in all.
    Command(form, kInfoId);
    Command(form, kInfoId);
    EXPECT_EQ(dialogs.aboutShown, 2);
    const std::string version = kVersion;
    // The version is widened character by character, which holds for plain ASCII only.
    const std::vector<std::wstring> texts = {
        L"Solvane Version " + std::wstring(version.begin(), version.end()),
        L"Stellt das Datum von auf Festplatte ",
        L"gespeicherten E-Mails wieder her.",
        L"Freeware",
        L"Copyright © 2005 Velmora",
        L"E-Mail: info@velmora.example",
        L"Internet: www.velmora.example",
        L"OK"};
    std::vector<std::wstring> twice = texts;
    twice.insert(twice.end(), texts.begin(), texts.end());
    EXPECT_EQ(seen, twice);
    EXPECT_EQ(TextOf(about.Handle()), L"Info");
    RECT client;
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    GetClientRect(about.Handle(), &client);
    EXPECT_EQ(client.right, 338);
    EXPECT_EQ(client.bottom, 238);
    EXPECT_EQ(PlaceOf(about.OKButton).left, 131);
    EXPECT_EQ(PlaceOf(about.OKButton).top, 206);
    EXPECT_TRUE(GetWindowLongW(about.OKButton, GWL_STYLE) & BS_DEFPUSHBUTTON);
}

// The real modal showing: the window takes no input meanwhile; Enter, Esc and the close box
// end it, and the window takes input again.
TEST_F(WindowTest, TheAboutBoxIsModalAndEndsByEnterEscOrItsCloseBox) {
    // The timer's callback is a plain function pointer and its lambda can capture nothing, so what
    // it needs lies in statics.
    static TAboutBox* shown;
    static HWND owner;
    static bool ownerLocked;
    static UINT key;
    shown = &about;
    owner = form.Handle();
    // The 0 is no key; it stands for the close box.
    for (const UINT way : {UINT{VK_RETURN}, UINT{VK_ESCAPE}, UINT{0}}) {
        key = way;
        // Reset for each way, or the result of an earlier round could hide a failure.
        ownerLocked = false;
        // ShowModal returns only when the box has ended, so the look at the box and the input that
        // ends it are set up beforehand and run from within its message loop. The callback ends
        // its timer first, so it acts once.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            ownerLocked = !IsWindowEnabled(owner) && IsWindowVisible(shown->Handle());
            if (key == 0) {
                // Posted, not sent: the message passes through the box's own loop, where Enter and
                // Esc get their meaning, and the callback returns before the box closes.
                PostMessageW(shown->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            } else {
                PostMessageW(shown->OKButton, WM_KEYDOWN, key, 1);
            }
        });
        about.ShowModal(form.Handle());
        // For a box that ended before the timer fired; the late callback would otherwise act in
        // the next round.
        KillTimer(nullptr, timer);
        EXPECT_TRUE(ownerLocked) << way;
        EXPECT_FALSE(IsWindowVisible(about.Handle())) << way;
        EXPECT_TRUE(IsWindowEnabled(form.Handle())) << way;
    }
}

}  // namespace
}  // namespace solvane::win32::testing
