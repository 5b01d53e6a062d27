// Windows: standard output and standard error, as Unicode characters on a console.
#include "os/Console.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <streambuf>

#include "os/windows/Shared.h"

namespace solvane::os {
namespace {

// Length of the longest start of `bytes` that ends with a whole UTF-8 sequence (or with a
// byte that can't start one): the rest waits for the bytes that complete it.
std::size_t CompleteLength(std::string_view bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto b = static_cast<unsigned char>(bytes[size - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte
        std::size_t needed = 1;
        if ((b & 0xE0) == 0xC0) needed = 2;
        if ((b & 0xF0) == 0xE0) needed = 3;
        if ((b & 0xF8) == 0xF0) needed = 4;
        return needed > back ? size - back : size;
    }
    return size;
}

// A stream buffer over a standard handle: the UTF-8 bytes go out as they are to a file or
// a pipe; a console gets them as UTF-16 characters (WriteConsoleW), so that its code page
// doesn't matter. A failed write makes the stream fail.
class StandardBuffer : public std::streambuf {
  public:
    explicit StandardBuffer(DWORD which) : which_(which) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    StandardBuffer(const StandardBuffer&) = delete;
    StandardBuffer& operator=(const StandardBuffer&) = delete;
    ~StandardBuffer() override { (void)Flush(); }

  protected:
    int_type overflow(int_type c) override {
        if (!Flush()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (pptr() == epptr()) return traits_type::eof();  // a tail that never completes
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return Flush() ? 0 : -1; }

  private:
    bool Flush() {
        const auto pending = static_cast<std::size_t>(pptr() - pbase());
        if (pending == 0) return true;
        const HANDLE out = ::GetStdHandle(which_);
        DWORD mode = 0;
        const std::string_view bytes(pbase(), pending);
        std::size_t sent = pending;
        bool ok = false;
        if (out != nullptr && out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode)) {
            sent = CompleteLength(bytes);
            ok = WriteConsole(out, Widen(bytes.substr(0, sent)));
        } else {
            ok = WriteBytes(out, bytes);
        }
        // Bytes of a character not yet complete move to the front and wait for the rest.
        const std::size_t kept = pending - sent;
        std::memmove(buffer_.data(), buffer_.data() + sent, kept);
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        pbump(static_cast<int>(kept));
        return ok;
    }

    static bool WriteConsole(HANDLE out, const std::wstring& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
            if (!::WriteConsoleW(out, text.data() + done, chunk, &written, nullptr) ||
                written == 0) {
                return false;
            }
            done += written;
        }
        return true;
    }

    static bool WriteBytes(HANDLE out, std::string_view bytes) {
        if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(bytes.size() - done);
            if (!::WriteFile(out, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
                return false;
            }
            done += written;
        }
        return true;
    }

    DWORD which_;
    std::array<char, 4096> buffer_{};
};

}  // namespace

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}

std::ostream& StandardOutput() {
    static StandardBuffer buffer(STD_OUTPUT_HANDLE);
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& StandardError() {
    // Unbuffered as std::cerr is: every message goes out at once.
    static StandardBuffer buffer(STD_ERROR_HANDLE);
    static std::ostream stream(&buffer);
    static const bool unbuffered = (stream.setf(std::ios::unitbuf), true);
    (void)unbuffered;
    return stream;
}

}  // namespace solvane::os
