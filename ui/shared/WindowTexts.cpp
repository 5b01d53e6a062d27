#include "ui/shared/WindowTexts.h"

#include "base/Text.h"

namespace solvane::ui::texts {

std::u16string CollectedTotalText(std::int32_t totalCount) {
    return u"Eml-Dateien gesamt: " + FromAscii(std::to_string(totalCount));
}

std::u16string HelpNotFoundText(const std::vector<std::u16string>& folders) {
    std::u16string text = u"Die Hilfedatei \"";
    text += kHelpFileName;
    text += u"\" wurde nicht gefunden. Gesucht in:";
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
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // WidenName keeps a stray byte as a lone surrogate, so that a file name leads back to
        // its file; a message has only to be read.
        std::u16string text = WidenName(e.what());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool afterHigh = i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
            if (text[i] >= 0xDC80 && text[i] <= 0xDCFF && !afterHigh) text[i] = u'\uFFFD';
        }
        return text;
    } catch (...) {
        return std::u16string(kUnknownError);
    }
}

}  // namespace solvane::ui::texts
