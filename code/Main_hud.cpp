/*
 * Shows a random trick caption during a race, and supplies the random draw and the clock text.
 */
#include <cmath>
#include <cstdio>

#include "code/Main.h"

namespace fw {

void Main::showTextTrick(bool) {
    if (!m_shared.race.interfata) return;
    Clip::Ptr anim = m_shared.race.interfata->child("trickanim");
    if (!anim) return;
    int index = static_cast<int>(randomNumber(0, static_cast<double>(m_shared.run.textArray.size()) - 1));
    if (auto name = anim->find("trick.trickname")) name->setText(m_shared.run.textArray[index]);
    anim->gotoAndPlay(2);
}

// Both ends are included: for 0 and 4, a draw in [0, 1) is multiplied by 5 and floored to 0 to 4.
double Main::randomNumber(double lowest, double highest) {
    return std::floor(m_platform.random.next() * (1 + highest - lowest)) + lowest;
}

// Fractions are cut: 65900 ms gives 65 seconds, shown as "01:05".
std::string Main::raceTime(double milliseconds) {
    long long sec = static_cast<long long>(std::floor(milliseconds / 1000));
    long long min = sec / 60;
    long long shownSec = sec - 60 * min;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld:%s%lld", min < 10 ? "0" : "", min, shownSec < 10 ? "0" : "", shownSec);
    return buf;
}

}  // namespace fw
