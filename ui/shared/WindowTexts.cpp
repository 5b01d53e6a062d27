/*
 * Builds the window's messages that contain a count, a path, a list of folders or an error's own
 * text. The fixed parts are written as UTF-16 literals, and only text from outside them needs
 * converting.
 */
#include "ui/shared/WindowTexts.h"

#include "base/Text.h"
#include "base/Utf8.h"

namespace solvane::ui::texts {

std::u16string CollectedTotalText(std::int32_t totalCount) {
    return u"Eml-Dateien gesamt: " + FromAscii(std::to_string(totalCount));
}

std::u16string HelpNotFoundText(const std::vector<std::u16string>& folders) {
    std::u16string text = u"Die Hilfedatei \"";
    text += kHelpFileName;
    text += u"\" wurde nicht gefunden. Gesucht in:";
    // Each folder goes on a line of its own; with an empty list the text ends at the colon.
    for (const std::u16string& folder : folders) {
        text += u'\n';
        text += folder;
    }
    return text;
}

std::u16string HelpNotOpenedText(std::u16string_view path) {
    std::u16string text = u"Die Hilfedatei \"";
    text += path;
    text +=
        u"\" ließ sich nicht öffnen. Ist ein Programm zum Anzeigen von PDF-Dateien "
        u"eingerichtet?";
    return text;
}

std::u16string WebsiteNotOpenedText() {
    std::u16string text = u"Die Website \"";
    text += kPublisherAddress;
    text += u"\" ließ sich nicht öffnen. Ist ein Web-Browser eingerichtet?";
    return text;
}

std::u16string FailureText(const std::exception_ptr& failure) {
    try {
        // Rethrowing is the way to get at the type of a held exception. `failure` must hold one,
        // since rethrowing a null pointer is undefined.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // Unlike a file name (WidenName), a message needs no way back to its bytes: a stray
        // byte becomes U+FFFD.
        std::u16string text;
        AppendUtf8AsUtf16(text, e.what(), /*surrogates=*/false, StrayByte::Replaced);
        return text;
    } catch (...) {
        return std::u16string(kUnknownError);
    }
}

}  // namespace solvane::ui::texts
