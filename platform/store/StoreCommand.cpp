/*
 * Turns the words of a store command into calls on a StoredSettings and an exit code. Checking is
 * separate from running: the check looks only at the words, so a malformed command can be refused
 * before a store is opened, and running repeats the check before it touches the store. Results go
 * to one stream and complaints to another.
 */
#include "platform/store/StoreCommand.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "platform/core/StoredSettings.h"

static constexpr int exitSaveFailed = 1;
static constexpr int exitUsage = 2;

static constexpr std::string_view usage = "usage: shoreline store list | get KEY | set KEY VALUE\n";

/** A whole-text decimal integer with an optional sign, or nothing (`why` says what is wrong). */
static std::optional<int32_t> parseValue(std::string_view text, std::string& why) {
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
    // Only one sign is stripped, so "+-5" is refused here, as are "", "-" and "12x".
    const bool allDigits = !body.empty() && body.find_first_not_of("0123456789") == std::string_view::npos;
    if (!allDigits) {
        why = "it is not a decimal integer";
        return std::nullopt;
    }
    const std::string_view number = text.front() == '+' ? text.substr(1) : text; // from_chars takes no '+'
    int32_t value = 0;
    // The text is known to be digits by now, so the error left is overflow: 2147483648 fails,
    // while -2147483648 still fits.
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc()) {
        why = fmt::format("it lies outside {} to {}", INT32_MIN, INT32_MAX);
        return std::nullopt;
    }
    return value;
}

int checkStoreCommand(const std::vector<std::string>& args, std::ostream& err) {
    const std::string_view verb = args.empty() ? std::string_view() : std::string_view(args[0]);
    if ((verb == "list" && args.size() == 1) || (verb == "get" && args.size() == 2)) return 0;
    if (verb == "set" && args.size() == 3) {
        std::string why;
        if (parseValue(args[2], why)) return 0;
        err << fmt::format(
            "shoreline store set: refused the value \"{}\" for \"{}\": {}; a value is a signed "
            "32-bit decimal integer\n",
            args[2], args[1], why);
        return exitUsage;
    }
    if (verb == "list" || verb == "get" || verb == "set") {
        err << fmt::format("shoreline store {}: wrong number of arguments\n", verb);
    } else if (!verb.empty()) {
        err << fmt::format("shoreline store: unknown command \"{}\"\n", verb);
    }
    // Reached for a wrong shape or an unknown or absent verb; with no words at all the usage is
    // the sole output. A refused value has returned above without it.
    err << usage;
    return exitUsage;
}

int runStoreCommand(StoredSettings& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
    // The indexing of args and the dereference of parseValue below rely on this check having
    // passed.
    if (const int code = checkStoreCommand(args, err); code != 0) return code;
    const std::string_view verb = args[0];
    if (verb == "list") {
        for (const auto& [key, value] : store.all())
            out << StoredSettings::quoteKey(key) << ' ' << value << '\n';
        return 0;
    }
    if (verb == "get") {
        out << store.getInt(args[1]) << '\n';
        return 0;
    }
    std::string why;
    store.setInt(args[1], *parseValue(args[2], why));
    // A change made by hand is rare and deliberate: it is synced to the disk at once.
    if (!store.commitDurably()) {
        err << "shoreline store set: " << store.lastError() << '\n';
        return exitSaveFailed;
    }
    return 0;
}
