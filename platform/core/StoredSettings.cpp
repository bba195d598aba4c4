/*
 * Turns a settings key into one printable token, quoting and escaping it only when the bare text
 * would be ambiguous.
 */
#include "platform/core/StoredSettings.h"

#include <fmt/format.h>

std::string StoredSettings::quoteKey(std::string_view key) {
    bool plain = !key.empty() && key.front() != '"' && key.front() != '#';
    // The cast keeps UTF-8 bytes above ' ' where char is signed, so such keys can stay bare.
    for (const char c : key)
        plain = plain && static_cast<unsigned char>(c) > ' ' && c != 0x7f;
    if (plain) return std::string(key);
    std::string out = "\"";
    for (const char c : key) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out + "\"";
}
