/*
 * Turns the text of an edit field into a list of lines and adds lines at its end. Both kinds of
 * AppendLines go through AppendEach, which joins the lines first and changes the field once.
 */
#include "ui/win32/EditLines.h"

#include "ui/win32/Text.h"

namespace solvane::win32 {

ui::LineBlock SplitLines(std::u16string_view text) {
    ui::LineBlock lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find_first_of(u"\r\n", begin);
        if (end == std::u16string_view::npos) {
            lines.Add(text.substr(begin));
            break;
        }
        lines.Add(text.substr(begin, end - begin));
        begin = end + 1;
        // CR LF counts as one break: "a\r\n\nb" gives "a", an empty line and "b".
        if (text[end] == u'\r' && begin < text.size() && text[begin] == u'\n') ++begin;
    }
    return lines;
}

ui::LineBlock ReadLines(HWND edit) {
    return SplitLines(U16(WindowText(edit)));
}

namespace {

// Adds the lines that `forEach` hands over at the end of `edit`, in one change of its text.
template <typename ForEach>
void AppendEach(HWND edit, ForEach&& forEach) {
    const int length = GetWindowTextLengthW(edit);
    std::wstring text;
    bool any = false;
    forEach([&](std::u16string_view line) {
        // The break goes before a line, not after it, so the field never gains a trailing break
        // from here and an empty field doesn't start with one.
        if (length > 0 || any) text += L"\r\n";
        text.append(line.begin(), line.end());
        any = true;
    });
    if (!any) return;
    // An empty selection at the end makes EM_REPLACESEL insert there instead of replacing text.
    // FALSE keeps the insertion out of the field's undo.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

void AppendLines(HWND edit, const ui::LineBlock& lines, std::size_t from, std::size_t to) {
    AppendEach(edit, [&](const auto& use) {
        for (std::size_t i = from; i < to; ++i) use(lines[i]);
    });
}

void AppendLines(HWND edit, const ui::LineList& lines) {
    AppendEach(edit, [&](const auto& use) { lines.ForEach(use); });
}

void AppendLine(HWND edit, std::u16string_view line) {
    ui::LineBlock one;
    one.Add(line);
    AppendLines(edit, one, 0, 1);
}

}  // namespace solvane::win32
