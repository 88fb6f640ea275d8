/*
 * Connects the clip's click to faceB, which reads the page address on each click, not when
 * connecting.
 */
#include "screens/SocialButton.h"

namespace fw {

void SocialButton::onAddedToStage() {
    m_clip.setButtonMode(true);
    m_click = m_clip.clicked.connect([this](ClickEvent&) { faceB(); });
}

void SocialButton::faceB() {
    m_context.openLink(m_context.run.promotion.socialPage);
    if (m_withClickSound) m_context.playButtonSound();
}

}  // namespace fw
