#pragma once
#include <string>
#include <string_view>

// The JSON parser takes a NUL byte for the end of its input and accepts the document before it,
// so a file with NUL bytes (or anything) after a NUL would read as that document. JSON has no raw
// NUL byte anywhere (a string writes it as \u0000): where one stands, the file is damaged.
namespace dw::jsontext {

// Empty when the text may go to the parser; otherwise the reason, "a NUL byte at byte 12".
inline std::string NulByte(std::string_view text) {
    const size_t at = text.find('\0');
    return at == std::string_view::npos ? std::string() : "a NUL byte at byte " + std::to_string(at);
}

}  // namespace dw::jsontext
