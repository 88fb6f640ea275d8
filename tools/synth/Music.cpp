// The winter tune: 36 bars at 100 beats a minute in G major. A theme, its variation, a
// contrasting middle on a soft flute voice, the theme once more, and a four-bar turnaround whose
// last chord (D7) leads back into the first bar. Everything is rendered into one loop-length
// buffer with wrapping, so ringing notes and the echo of the last bar fall into the first.

#include "Sounds.h"

#include <array>
#include <map>
#include <stdexcept>
#include <string>

namespace synth {

namespace {

constexpr double RATE = MUSIC_RATE;
// One beat is 60 / 100 s, which makes a bar 2.4 s and the 144 beats of the whole tune 86.4 s.
constexpr double BEAT_S = 0.6;
constexpr int BEATS_PER_BAR = 4;

// A note stores no start time. It begins where the beats of the notes before it add up to, so
// changing one length shifts the rest of its section.
struct Note {
    int midi;  // -1: rest
    double beats;
};

// The name must be a key of voicings(), since makeMusic looks it up with at(), which throws for an
// unknown one.
struct ChordSpan {
    const char* name;
    double beats;
};

using BellBar = std::array<double, 8>;  // sleigh-bell shake strength on each eighth of a bar

enum class Lead { Celesta, Flute };

// Melody and chords must add up to the same number of beats, or makeMusic throws. The section
// should fill whole bars, because bells are placed by whole bars and accents by the beat count
// from the start of the tune. `bells` needs at least one entry.
struct Section {
    std::vector<Note> melody;
    std::vector<ChordSpan> chords;
    Lead lead;
    bool octaveBell;  // a quiet glockenspiel an octave above the melody
    bool arpeggio;    // quiet celesta eighths through the chord
    std::vector<BellBar> bells;  // used bar by bar, the last one repeating
};

// All values are MIDI note numbers. The arpeggio picks from `pad` by index, so the order of its
// tones shapes that figure.
struct Voicing {
    int bass;
    std::vector<int> pad;
};

// The table is built on the first call and kept, so the references makeMusic takes from it stay
// valid. Neighbouring chords share pad tones where they can: G and Em both hold 55 and 59, so
// little moves between them.
const std::map<std::string, Voicing>& voicings() {
    static const std::map<std::string, Voicing> table = {
        {"G", {43, {55, 59, 62, 67}}},  {"Em", {40, {55, 59, 64}}},     {"C", {48, {55, 60, 64}}},
        {"D", {50, {54, 57, 62}}},      {"D7", {50, {54, 57, 60, 62}}}, {"Am", {45, {57, 60, 64}}},
        {"Bm", {47, {54, 59, 62}}},     {"Cm", {48, {55, 60, 63}}},
    };
    return table;
}

// Equal temperament around note 69 at 440 Hz: twelve steps up doubles the frequency, so 81 gives
// 880 Hz and 57 gives 220 Hz.
double hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Turns seconds into a sample position or count, rounded to the nearest. The result is unsigned,
// so the time must not be negative.
std::size_t at(double seconds) { return static_cast<std::size_t>(std::llround(seconds * RATE)); }

// Higher notes die away sooner: the decay constant is 0.9 s at 440 Hz and about 0.71 s at 880 Hz.
// Rendering runs 1.6 s past the written length to let the note ring, but stops at 3.5 s in total,
// a limit that a four-beat note of 2.4 s reaches.
void addCelesta(Buffer& out, double start, double length, double freq, double amp) {
    double ring = 0.9 * std::pow(440.0 / freq, 0.35);
    double span = std::min(length + 1.6, 3.5);
    std::size_t first = at(start);
    std::size_t count = at(span);
    for (std::size_t i = 0; i < count; ++i) {
        double t = i / RATE;
        double env = pluck(t, 0.004, ring);
        // Damped after the note's length so that phrases stay clear.
        if (t > length + 0.25) env *= std::exp(-(t - length - 0.25) / 0.18);
        // The upper partials fade much faster than the fundamental, so the strike is bright and
        // the tail nearly a pure tone. The 5.43 ratio is not a whole number, which gives the first
        // few hundredths of a second a metallic edge.
        double v = std::sin(TWO_PI * freq * t) + 0.22 * std::exp(-t / 0.35) * std::sin(TWO_PI * 2.0 * freq * t) +
                   0.10 * std::exp(-t / 0.09) * std::sin(TWO_PI * 4.0 * freq * t) +
                   0.06 * std::exp(-t / 0.03) * std::sin(TWO_PI * 5.43 * freq * t);
        addWrapped(out, first + i, amp * env * v);
    }
}

void addFlute(Buffer& out, double start, double length, double freq, double amp) {
    std::size_t first = at(start);
    std::size_t count = at(length + 0.4);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        double t = i / RATE;
        double env = std::min(1.0, t / 0.07) * (t > length ? std::exp(-(t - length) / 0.12) : 1.0);
        // The vibrato grows over the first 0.4 s, so short notes stay almost straight. At full
        // depth a 440 Hz note swings between about 438.2 and 441.8 Hz, five times a second.
        double vibrato = 1.0 + 0.004 * std::min(1.0, t / 0.4) * std::sin(TWO_PI * 5.0 * t);
        // The phase is summed sample by sample because the frequency keeps changing. Multiplying
        // the momentary frequency by t would make the pitch swing wider the longer the note lasts.
        // The overtones use multiples of the same phase and so stay in step.
        phase += TWO_PI * freq * vibrato / RATE;
        double v = std::sin(phase) + 0.18 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase);
        addWrapped(out, first + i, amp * env * v);
    }
}

void addPadTone(Buffer& out, double start, double length, double freq, double amp) {
    std::size_t first = at(start);
    std::size_t count = at(length + 0.9);
    for (int voice = 0; voice < 2; ++voice) {
        // The two copies lie 0.46 % apart, so a 220 Hz tone beats about once a second and higher
        // tones faster.
        double f = freq * (voice ? 1.0023 : 0.9977);  // a slow chorus from two detuned voices
        for (std::size_t i = 0; i < count; ++i) {
            double t = i / RATE;
            double env = std::min(1.0, t / 0.45) * (t > length ? std::exp(-(t - length) / 0.3) : 1.0);
            double v = 0;
            for (int n = 1; n <= 5; ++n) v += std::sin(TWO_PI * n * f * t + voice * n) / (n * n);
            // The slow swell runs on the time of the tune (start + t) and not on the note's own,
            // so pad tones that overlap rise and fall together.
            addWrapped(out, first + i, amp * env * v * (1.0 + 0.08 * std::sin(TWO_PI * 0.3 * (start + t))));
        }
    }
}

void addBass(Buffer& out, double start, double length, double freq, double amp) {
    std::size_t first = at(start);
    std::size_t count = at(length + 0.3);
    for (std::size_t i = 0; i < count; ++i) {
        double t = i / RATE;
        double env = pluck(t, 0.012, 0.7) * (t > length ? std::exp(-(t - length) / 0.08) : 1.0);
        double v = std::sin(TWO_PI * freq * t) + 0.3 * std::sin(TWO_PI * 2 * freq * t);
        addWrapped(out, first + i, amp * env * v);
    }
}

// A shake of a strap of small bells: several tiny strikes a few milliseconds apart, each with
// high, unrelated partials, over a short hiss.
void addSleighShake(Buffer& out, double start, double amp, Noise& noise) {
    for (int strike = 0; strike < 6; ++strike) {
        // Strike k starts between 4k and 4k + 6 ms after the shake, so the last comes 20 to 26 ms
        // in and neighbours may swap places. The level below varies from 0.2 to 1.0 of `amp`, and
        // the partials lie between 4200 and 9400 Hz.
        double offset = 0.004 * strike + 0.003 * (noise.next() + 1.0);
        double level = amp * (0.6 + 0.4 * noise.next());
        std::array<double, 3> partials{};
        for (double& p : partials) p = 4200.0 + 2600.0 * (noise.next() + 1.0);
        std::size_t first = at(start + offset);
        std::size_t count = at(0.09);
        for (std::size_t i = 0; i < count; ++i) {
            double t = i / RATE;
            double env = pluck(t, 0.001, 0.028);
            double v = 0;
            for (std::size_t k = 0; k < partials.size(); ++k) v += std::sin(TWO_PI * partials[k] * t + k) / (k + 1.0);
            addWrapped(out, first + i, level * env * v);
        }
    }
    double previous = 0;
    std::size_t first = at(start);
    for (std::size_t i = 0; i < at(0.06); ++i) {
        double n = noise.next();
        // Taking the difference between neighbouring noise samples weakens the low frequencies,
        // which leaves a thin hiss.
        addWrapped(out, first + i, 0.5 * amp * pluck(i / RATE, 0.002, 0.015) * (n - previous));
        previous = n;
    }
}

// Schroeder reverb: four damped combs into two all-passes. Run over the loop twice and kept
// from the second pass, so its state at the end of the loop matches the start.
Buffer reverb(const Buffer& in) {
    // Delay lengths in samples. No two share a common factor, so the repeats of the different
    // lines seldom fall together and the tail does not ring at one pitch.
    const std::array<std::size_t, 4> combLen{1153, 1289, 1409, 1543};
    const std::array<std::size_t, 2> passLen{347, 113};
    std::array<Buffer, 4> comb;
    std::array<double, 4> combLow{};
    std::array<Buffer, 2> pass;
    std::array<std::size_t, 4> ci{};
    std::array<std::size_t, 2> pi{};
    for (std::size_t k = 0; k < 4; ++k) comb[k].assign(combLen[k], 0.0);
    for (std::size_t k = 0; k < 2; ++k) pass[k].assign(passLen[k], 0.0);
    Buffer out(in.size());
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            double sum = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                double y = comb[k][ci[k]];
                // The low-pass sits inside the feedback path, so each trip round the comb dulls
                // the echo further. The factor 0.8 on the next line must stay below 1, or the
                // echoes would grow instead of dying away.
                combLow[k] += 0.45 * (y - combLow[k]);
                comb[k][ci[k]] = in[i] + 0.8 * combLow[k];
                ci[k] = (ci[k] + 1) % combLen[k];
                sum += y;
            }
            double v = sum * 0.25;
            for (std::size_t k = 0; k < 2; ++k) {
                // The all-pass spreads echoes out in time without colouring the sound. That holds
                // only while the two 0.5 factors below are equal.
                double b = pass[k][pi[k]];
                double w = v + 0.5 * b;
                pass[k][pi[k]] = w;
                pi[k] = (pi[k] + 1) % passLen[k];
                v = b - 0.5 * w;
            }
            if (round == 1) out[i] = v;
        }
    }
    return out;
}

// Returns the sections in playing order: four of eight bars and a last one of four, 36 in all.
std::vector<Section> score() {
    // Entry e falls e / 2 beats into the bar, so entries 2 and 6 are the second and fourth beats.
    const BellBar backbeat{0, 0, 1, 0, 0, 0, 1, 0};
    const BellBar eighths{0.6, 0.35, 1, 0.35, 0.6, 0.35, 1, 0.4};
    const BellBar lastBeat{0, 0, 0, 0, 0, 0, 0.7, 0};
    const BellBar softBackbeat{0, 0, 0.55, 0, 0, 0, 0.55, 0};
    const BellBar fading{0, 0, 0, 0, 0, 0, 0.35, 0};

    // Three sections share these chords, so each of their melodies must last exactly 32 beats.
    const std::vector<ChordSpan> themeChords{{"G", 4},  {"Em", 4}, {"C", 4},  {"D", 4},
                                             {"G", 4},  {"Em", 4}, {"Am", 2}, {"D7", 2}, {"G", 4}};
    const std::vector<Note> themeOpening{{71, 1},   {74, 1}, {79, 1.5}, {78, 0.5}, {76, 2}, {74, 1}, {71, 1},
                                         {72, 1},   {76, 1}, {79, 1},   {76, 1},   {74, 2}, {78, 1}, {81, 1},
                                         {83, 1.5}, {81, 0.5}, {79, 1}, {74, 1},   {76, 1.5}, {74, 0.5}, {71, 2}};
    // Both versions of the theme share the first six bars. This one closes with a three-beat note
    // and a rest, while the return climbs to 81 and holds its last note for the full bar.
    std::vector<Note> theme = themeOpening;
    theme.insert(theme.end(), {{72, 1}, {76, 1}, {74, 1}, {78, 1}, {79, 3}, {-1, 1}});
    std::vector<Note> themeReturn = themeOpening;
    themeReturn.insert(themeReturn.end(), {{72, 1}, {76, 1}, {81, 1}, {78, 1}, {79, 4}});

    const std::vector<Note> variation{{71, 0.5}, {72, 0.5}, {74, 1}, {79, 1.5}, {78, 0.5}, {76, 1}, {79, 1},
                                      {78, 0.5}, {76, 0.5}, {74, 1}, {72, 1},   {76, 1},   {79, 1}, {84, 1},
                                      {83, 1},   {81, 1},   {78, 1}, {74, 1},   {74, 1},   {79, 1}, {83, 1},
                                      {81, 1},   {79, 2},   {76, 1}, {71, 1},   {72, 1},   {69, 1}, {74, 1},
                                      {78, 1},   {79, 2},   {74, 1}, {71, 1}};
    const std::vector<Note> middle{{76, 2},   {79, 1}, {76, 1}, {78, 2}, {81, 1}, {78, 1}, {74, 1.5},
                                   {78, 0.5}, {83, 2}, {79, 3}, {76, 1}, {81, 1.5}, {79, 0.5}, {76, 1},
                                   {72, 1},   {74, 1}, {78, 1}, {81, 2}, {79, 1}, {71, 1}, {72, 1},
                                   {76, 1},   {74, 2}, {72, 1}, {69, 1}};
    const std::vector<ChordSpan> middleChords{{"C", 4},  {"D", 4}, {"Bm", 4}, {"Em", 4}, {"Am", 4},
                                              {"D", 4},  {"Em", 2}, {"C", 2}, {"D7", 4}};
    // The 75 in the third bar matches the Cm chord beneath it, whose pad holds the same note an
    // octave lower at 63.
    const std::vector<Note> turnaround{{79, 2}, {76, 2}, {72, 2}, {76, 2}, {75, 2},
                                       {79, 2}, {78, 1}, {74, 1}, {72, 1}, {69, 1}};
    const std::vector<ChordSpan> turnaroundChords{{"C", 4}, {"Am", 4}, {"Cm", 4}, {"D7", 4}};

    return {
        {theme, themeChords, Lead::Celesta, false, false, {backbeat}},
        {variation, themeChords, Lead::Celesta, false, false, {eighths}},
        {middle, middleChords, Lead::Flute, false, true, {lastBeat}},
        {themeReturn, themeChords, Lead::Celesta, true, false, {eighths}},
        {turnaround, turnaroundChords, Lead::Celesta, false, true, {softBackbeat, softBackbeat, fading}},
    };
}

// Every length in the score is a multiple of half a beat, which a double holds exactly, so these
// sums carry no rounding error.
double beatsOf(const std::vector<Note>& notes) {
    double sum = 0;
    for (const auto& n : notes) sum += n.beats;
    return sum;
}

double beatsOf(const std::vector<ChordSpan>& chords) {
    double sum = 0;
    for (const auto& c : chords) sum += c.beats;
    return sum;
}

}  // namespace

// Renders each voice into `dry`, heard directly, and most of them also into `wet`, which is heard
// only through the reverb. The ratio of the two levels sets how distant a voice sounds.
Buffer makeMusic() {
    std::vector<Section> sections = score();
    double totalBeats = 0;
    for (const auto& s : sections) {
        // Exact comparison works because the sums are exact. Lengths such as a third of a beat
        // could make equal totals differ in the last bit and throw here.
        if (beatsOf(s.melody) != beatsOf(s.chords))
            throw std::logic_error("music: a section's melody and chords differ in length");
        totalBeats += beatsOf(s.chords);
    }
    Buffer dry(at(totalBeats * BEAT_S), 0.0);
    Buffer wet(dry.size(), 0.0);
    // All shakes draw from this one generator in turn, so adding or removing one changes the sound
    // of those after it.
    Noise noise(0xF05Du);

    double sectionBeat = 0;
    for (const auto& s : sections) {
        double beat = sectionBeat;
        for (const auto& n : s.melody) {
            // A rest makes no sound, but its beats are still added below to keep the later notes
            // in place.
            if (n.midi >= 0) {
                double t = beat * BEAT_S;
                double len = n.beats * BEAT_S;
                // Downbeats a little stronger, so the phrase breathes.
                double accent = std::fmod(beat, BEATS_PER_BAR) == 0 ? 1.0 : 0.85;
                if (s.lead == Lead::Celesta) {
                    addCelesta(dry, t, len, hz(n.midi), 0.30 * accent);
                    addCelesta(wet, t, len, hz(n.midi), 0.14 * accent);
                } else {
                    addFlute(dry, t, len, hz(n.midi), 0.24 * accent);
                    addFlute(wet, t, len, hz(n.midi), 0.10 * accent);
                }
                // The octave bell goes into `wet` alone, so only its echo is heard.
                if (s.octaveBell) addCelesta(wet, t, len, hz(n.midi + 12), 0.07 * accent);
            }
            beat += n.beats;
        }

        beat = sectionBeat;
        for (const auto& c : s.chords) {
            const Voicing& v = voicings().at(c.name);
            double t = beat * BEAT_S;
            double len = c.beats * BEAT_S;
            for (int tone : v.pad) addPadTone(dry, t, len, hz(tone), 0.035);
            for (int tone : v.pad) addPadTone(wet, t, len, hz(tone), 0.02);
            // Root on the chord's first beat, fifth on its third when it lasts a whole bar.
            double half = std::min(2.0, c.beats) * BEAT_S;
            addBass(dry, t, half, hz(v.bass), 0.22);
            // Seven semitones up is the fifth: a whole bar of G plays 43 and then 50, each for 1.2
            // s. A two-beat chord plays its root alone.
            if (c.beats >= 4) addBass(dry, t + 2 * BEAT_S, half, hz(v.bass + 7), 0.16);
            if (s.arpeggio) {
                // Indices into the pad, sounded an octave up. C, with 55, 60 and 64, gives 67, 72,
                // 76, 72, 67, 76, 72, 76 over a bar. No entry exceeds 2, so the fourth tone of a
                // larger chord is left out.
                static const int ORDER[8] = {0, 1, 2, 1, 0, 2, 1, 2};
                for (int e = 0; e < static_cast<int>(c.beats * 2); ++e) {
                    int tone = v.pad[ORDER[e % 8] % v.pad.size()] + 12;
                    addCelesta(dry, t + e * BEAT_S / 2, BEAT_S / 2, hz(tone), 0.06);
                    addCelesta(wet, t + e * BEAT_S / 2, BEAT_S / 2, hz(tone), 0.05);
                }
            }
            beat += c.beats;
        }

        int bars = static_cast<int>(beatsOf(s.chords) / BEATS_PER_BAR);
        for (int bar = 0; bar < bars; ++bar) {
            // The last pattern repeats once the list runs out: the turnaround's four bars use its
            // entries 0, 1, 2 and 2.
            const BellBar& pattern = s.bells[std::min<std::size_t>(bar, s.bells.size() - 1)];
            for (int e = 0; e < 8; ++e) {
                if (pattern[e] <= 0) continue;
                // A hand-shaken strap is never quite on the grid.
                double t = (sectionBeat + bar * BEATS_PER_BAR + e * 0.5) * BEAT_S + 0.006 * noise.next();
                addSleighShake(dry, t, 0.05 * pattern[e], noise);
                addSleighShake(wet, t, 0.02 * pattern[e], noise);
            }
        }
        sectionBeat += beatsOf(s.chords);
    }

    // The reverb has to wait until every section is in, because its first pass uses the end of the
    // tune to prepare the echo heard at the start.
    Buffer echo = reverb(wet);
    for (std::size_t i = 0; i < dry.size(); ++i) dry[i] += 0.9 * echo[i];
    // The peak is set to about 0.71 of full scale whatever the mix adds up to, so the levels above
    // matter only relative to each other.
    normalise(dry, dbToGain(-3.0));
    return dry;
}

}  // namespace synth
