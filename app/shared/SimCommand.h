#pragma once
// One entry of the runner's table of script commands. A command's name, its usage line, the words
// it takes and its handler sit in one entry, so what the runner says a command takes and what it
// parses cannot drift apart.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace fw {

class SimRunner;

/// A script line split at spaces, the command's name first.
using ScriptWords = std::vector<std::string>;

struct SimCommand {
    /// A `maxArgs` of any number of words.
    static constexpr std::size_t ANY = static_cast<std::size_t>(-1);

    const char* name;
    /// The forms it takes after its name, " | " between two; a word written "a|b" is one of those;
    /// a note in brackets may close the line.
    const char* usage;
    /// How many words may follow the name.
    std::size_t minArgs, maxArgs;
    /// The words, space-separated, that the first argument must be one of; null: any word.
    const char* firstArgOneOf;
    /// Runs a line that `takes` holds good; returns "" or what was wrong with it.
    std::string (SimRunner::*handler)(const ScriptWords& w, std::ostream& out);

    /// Whether a line of these words (the name first) has a shape this command takes; one that
    /// has not is refused as bad arguments before its handler sees it.
    bool takes(const ScriptWords& w) const;
};

}  // namespace fw
