/*
 * Turns an MCI command string into a Command in three passes: SplitWords cuts the text into
 * blank-separated or double-quoted words, FindVerb matches the first word against the verb table,
 * and a WordReader walks the words after the device. For each keyword group, the reader function
 * for command.verb consumes the group. Every reader returns kNotAKeyword when the next word starts
 * none of its groups, and ParseCommand turns that into MCIERR_UNRECOGNIZED_KEYWORD. A seen flag
 * threaded through the loop records whether the verb's required group appeared; it is checked
 * after the last word.
 */
#include "platform/mci/command_parser.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/mci/mci_errors.h"
#include "platform/text/ansi_text.h"

namespace mci {

namespace {

// A word that came from double quotes; it never matches a keyword, so a quoted "wait" or "alias"
// is taken as a name.
struct Word {
    std::string text;
    bool quoted = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks separate words; a word that opens with a double quote runs to the next one.
// GBK trail bytes start at 0x40, so neither a blank nor a quote is ever part of a
// Chinese character and the text can be split byte by byte.
int SplitWords(std::string_view text, std::vector<Word>& words) {
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        // Returns 0 once the blanks run out, so empty or all-blank text leaves `words` empty.
        if (i >= text.size()) return 0;
        Word word;
        if (text[i] == '"') {
            std::size_t close = text.find('"', i + 1);
            // An opening quote with no closing one fails the whole command.
            if (close == std::string_view::npos) return MCIERR_NO_CLOSING_QUOTE;
            // A pair of quotes with nothing between gives an empty quoted word; ParseCommand
            // rejects that as a device.
            word.text = text.substr(i + 1, close - i - 1);
            word.quoted = true;
            i = close + 1;
            // The closing quote must end the word: "a b"c gives MCIERR_EXTRA_CHARACTERS.
            if (i < text.size() && !IsBlank(text[i])) return MCIERR_EXTRA_CHARACTERS;
        } else {
            std::size_t end = i;
            while (end < text.size() && !IsBlank(text[end])) ++end;
            word.text = text.substr(i, end - i);
            i = end;
        }
        words.push_back(std::move(word));
    }
}

// The match ignores letter case and never accepts a quoted word.
bool IsKeyword(const Word& word, std::string_view keyword) {
    return !word.quoted && text::EqualsIgnoreCaseAnsi(word.text, keyword);
}

// Reads a command's words after its device, front to back.
class WordReader {
public:
    WordReader(const std::vector<Word>& words, std::size_t start) : words(words), next(start) {}

    bool AtEnd() const { return next >= words.size(); }

    // Takes the next word when it is `keyword`.
    bool Take(std::string_view keyword) {
        // A failed Take leaves the place unchanged, so the caller can try the next keyword in
        // turn.
        if (AtEnd() || !IsKeyword(words[next], keyword)) return false;
        ++next;
        return true;
    }

    // Takes the next word, whatever it is; null at the end.
    const Word* TakeAny() { return AtEnd() ? nullptr : &words[next++]; }

    // Takes the next word as a decimal integer; an error number when it is missing
    // or not one.
    int TakeInteger(std::int64_t& value) {
        const Word* word = TakeAny();
        if (!word) return MCIERR_MISSING_PARAMETER;
        std::string_view digits = word->text;
        // A leading '-' is allowed; "-" alone leaves no digits and is a bad integer, and "+5"
        // fails on the '+'.
        bool negative = !digits.empty() && digits.front() == '-';
        if (negative) digits.remove_prefix(1);
        // Eighteen digits keep every value inside int64.
        if (digits.empty() || digits.size() > 18) return MCIERR_BAD_INTEGER;
        std::int64_t result = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return MCIERR_BAD_INTEGER;
            result = result * 10 + (c - '0');
        }
        // `value` is written only on success; on any error it keeps what it held.
        value = negative ? -result : result;
        return 0;
    }

private:
    // Refers to the caller's vector, which must outlive the reader.
    const std::vector<Word>& words;
    std::size_t next;
};

bool FindVerb(const Word& word, Verb& verb) {
    // Verbs are whole words in any letter case; a quoted verb is unknown.
    static constexpr std::array<std::pair<std::string_view, Verb>, 10> kVerbs{{
        {"open", Verb::Open},
        {"close", Verb::Close},
        {"play", Verb::Play},
        {"pause", Verb::Pause},
        {"resume", Verb::Resume},
        {"stop", Verb::Stop},
        {"seek", Verb::Seek},
        {"status", Verb::Status},
        {"set", Verb::Set},
        {"setaudio", Verb::SetAudio},
    }};
    for (const auto& [name, value] : kVerbs) {
        if (IsKeyword(word, name)) {
            verb = value;
            return true;
        }
    }
    return false;
}

// Reads one keyword group of `command.verb` at the reader's place; returns 0, an error
// number, or -1 when the next word starts no group of the verb.
constexpr int kNotAKeyword = -1;

// A second "alias" is a duplicate even before its name is read; a missing or empty name is
// MCIERR_MISSING_STRING_ARGUMENT.
int ReadOpenKeyword(WordReader& reader, Command& command) {
    if (!reader.Take("alias")) return kNotAKeyword;
    if (!command.alias.empty()) return MCIERR_DUPLICATE_FLAGS;
    const Word* name = reader.TakeAny();
    if (!name || name->text.empty()) return MCIERR_MISSING_STRING_ARGUMENT;
    command.alias = name->text;
    return 0;
}

int ReadPlayKeyword(WordReader& reader, Command& command) {
    if (!reader.Take("from")) return kNotAKeyword;
    // Presence of the optional marks the repeat, so "from 0" counts as given.
    if (command.from) return MCIERR_DUPLICATE_FLAGS;
    std::int64_t from = 0;
    if (int error = reader.TakeInteger(from)) return error;
    command.from = from;
    return 0;
}

// "to" is seek's required group; `seen` is ParseCommand's flag, so "to start to end" gives
// MCIERR_DUPLICATE_FLAGS.
int ReadSeekKeyword(WordReader& reader, Command& command, bool& seen) {
    if (!reader.Take("to")) return kNotAKeyword;
    if (seen) return MCIERR_DUPLICATE_FLAGS;
    seen = true;
    if (reader.Take("start")) {
        command.seekTarget = SeekTarget::Start;
    } else if (reader.Take("end")) {
        command.seekTarget = SeekTarget::End;
    } else {
        command.seekTarget = SeekTarget::Position;
        // Any other word after "to" must be an integer, as in "to 5000".
        return reader.TakeInteger(command.seekPosition);
    }
    return 0;
}

// The duplicate check comes only after a whole item is read, so "mode mode" reaches it on the
// second one.
int ReadStatusKeyword(WordReader& reader, Command& command, bool& seen) {
    StatusItem item;
    if (reader.Take("position")) {
        item = StatusItem::Position;
    } else if (reader.Take("length")) {
        item = StatusItem::Length;
        if (reader.Take("track")) {
            std::int64_t track = 0;
            if (int error = reader.TakeInteger(track)) return error;
            command.track = track;
        }
    } else if (reader.Take("mode")) {
        item = StatusItem::Mode;
    } else if (reader.Take("volume")) {
        item = StatusItem::Volume;
    } else if (reader.Take("ready")) {
        item = StatusItem::Ready;
    } else if (reader.Take("error")) {
        item = StatusItem::Error;
    } else if (reader.Take("speed")) {
        item = StatusItem::Speed;
    } else if (reader.Take("media")) {
        // Once "media" or "number" is taken, an incomplete phrase is MCIERR_UNRECOGNIZED_KEYWORD
        // rather than kNotAKeyword.
        if (!reader.Take("present")) return MCIERR_UNRECOGNIZED_KEYWORD;
        item = StatusItem::MediaPresent;
    } else if (reader.Take("number")) {
        if (!reader.Take("of") || !reader.Take("tracks")) return MCIERR_UNRECOGNIZED_KEYWORD;
        item = StatusItem::NumberOfTracks;
    } else {
        return kNotAKeyword;
    }
    if (seen) return MCIERR_DUPLICATE_FLAGS;
    seen = true;
    command.statusItem = item;
    return 0;
}

// Each of "time format", "door" and "speed" may appear once; ParseCommand counts any success as
// the required group.
int ReadSetKeyword(WordReader& reader, Command& command) {
    if (reader.Take("time")) {
        if (!reader.Take("format")) return MCIERR_UNRECOGNIZED_KEYWORD;
        const Word* format = reader.TakeAny();
        if (!format) return MCIERR_MISSING_PARAMETER;
        if (!command.timeFormat.empty()) return MCIERR_DUPLICATE_FLAGS;
        command.timeFormat = format->text;
        return 0;
    }
    if (reader.Take("door")) {
        if (command.door) return MCIERR_DUPLICATE_FLAGS;
        if (reader.Take("open")) {
            command.door = DoorState::Open;
        } else if (reader.Take("closed")) {
            command.door = DoorState::Closed;
        } else {
            // Nothing after "door" is a missing parameter; another word, as in "door ajar", is
            // MCIERR_BAD_CONSTANT.
            return reader.AtEnd() ? MCIERR_MISSING_PARAMETER : MCIERR_BAD_CONSTANT;
        }
        return 0;
    }
    if (reader.Take("speed")) {
        if (command.speed) return MCIERR_DUPLICATE_FLAGS;
        std::int64_t speed = 0;
        if (int error = reader.TakeInteger(speed)) return error;
        command.speed = speed;
        return 0;
    }
    return kNotAKeyword;
}

// "volume" must be followed by "to"; "setaudio x volume 500" gives MCIERR_MISSING_PARAMETER.
int ReadSetAudioKeyword(WordReader& reader, Command& command, bool& seen) {
    if (!reader.Take("volume")) return kNotAKeyword;
    if (!reader.Take("to")) return MCIERR_MISSING_PARAMETER;
    if (seen) return MCIERR_DUPLICATE_FLAGS;
    seen = true;
    return reader.TakeInteger(command.volume);
}

}  // namespace

int ParseCommand(std::string_view text, Command& command) {
    // Cleared first, so no field survives from an earlier parse into the same Command.
    command = Command();
    std::vector<Word> words;
    if (int error = SplitWords(text, words)) return error;
    if (words.empty()) return MCIERR_MISSING_COMMAND_STRING;
    if (!FindVerb(words[0], command.verb)) return MCIERR_UNRECOGNIZED_COMMAND;
    // The device is always the second word; an empty quoted one counts as missing.
    if (words.size() < 2 || words[1].text.empty()) return MCIERR_MISSING_DEVICE_NAME;
    command.device = words[1].text;
    command.deviceQuoted = words[1].quoted;

    // Each verb's required keyword group, once seen.
    bool seen = false;
    WordReader reader(words, 2);
    while (!reader.AtEnd()) {
        // "wait" is accepted for every verb, at any place among the keywords, but only once.
        if (reader.Take("wait")) {
            if (command.wait) return MCIERR_DUPLICATE_FLAGS;
            command.wait = true;
            continue;
        }
        int result = kNotAKeyword;
        switch (command.verb) {
            case Verb::Open: result = ReadOpenKeyword(reader, command); break;
            case Verb::Play: result = ReadPlayKeyword(reader, command); break;
            case Verb::Seek: result = ReadSeekKeyword(reader, command, seen); break;
            case Verb::Status: result = ReadStatusKeyword(reader, command, seen); break;
            case Verb::Set:
                result = ReadSetKeyword(reader, command);
                // ReadSetKeyword has no seen parameter, so a successful group marks it here.
                seen = seen || result == 0;
                break;
            case Verb::SetAudio: result = ReadSetAudioKeyword(reader, command, seen); break;
            case Verb::Close:
            case Verb::Pause:
            case Verb::Resume:
            // These verbs take no keywords: any word other than "wait" is unrecognized.
            case Verb::Stop: break;
        }
        if (result == kNotAKeyword) return MCIERR_UNRECOGNIZED_KEYWORD;
        if (result != 0) return result;
    }

    // For these four verbs, "seek x wait" and the bare "status x" give MCIERR_MISSING_PARAMETER.
    bool needsKeyword = command.verb == Verb::Seek || command.verb == Verb::Status ||
                        command.verb == Verb::Set || command.verb == Verb::SetAudio;
    if (needsKeyword && !seen) return MCIERR_MISSING_PARAMETER;
    return 0;
}

}  // namespace mci
