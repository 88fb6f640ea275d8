// The wiring of screen buttons to the root's dispatcher, on a small display tree.

#include <gtest/gtest.h>

#include "code/ScreenButtons.h"
#include "platform/display/Stage.h"

namespace fw {
namespace {

// The fixture builds root with title and popup under it, and nested inside popup. The shared
// handler stores the name of the clicked button's parent, so clicks reads as a list of screens.
struct TwoScreens : ::testing::Test {
    Stage stage;
    Clip::Ptr root = Clip::create("root");
    Clip::Ptr title = Clip::create("title");
    Clip::Ptr popup = Clip::create("popup");
    Clip::Ptr nested = Clip::create("nested");  // a screen inside another clip, not on the root
    ScreenButtons buttons;
    std::vector<std::string> clicks;

    void SetUp() override {
        stage.root().addChild(root);
        for (const Clip::Ptr& screen : {title, popup}) {
            screen->addChild(Clip::create("ok"));
            screen->addChild(Clip::create("cancel"));
            root->addChild(screen);
        }
        nested->addChild(Clip::create("ok"));
        popup->addChild(nested);
        auto record = [this](ClickEvent& e) { clicks.push_back(e.currentTarget->parent()->name()); };
        // No child is called "missing": the two real buttons must still be wired, and title counts
        // as one screen.
        buttons.subscribe(title, {"ok", "cancel", "missing"}, record);
        buttons.subscribe(popup, {"ok"}, record);
        buttons.subscribe(nested, {"ok"}, record);
    }
    static void click(const Clip::Ptr& screen, const char* name) {
        Clip::Ptr b = screen->child(name);
        // The event goes straight to the button's own signal, with the button as both targets,
        // which is what lets the handler find the screen through currentTarget.
        ClickEvent e{b.get(), b.get(), {}};
        b->clicked.emit(e);
    }
};

TEST_F(TwoScreens, WiresTheNamedButtonsThatExist) {
    EXPECT_TRUE(title->child("ok")->buttonMode());
    EXPECT_FALSE(popup->child("cancel")->buttonMode());
    click(title, "ok");
    click(popup, "cancel");  // not wired
    click(nested, "ok");
    EXPECT_EQ(clicks, (std::vector<std::string>{"title", "nested"}));
    EXPECT_EQ(buttons.screenCount(), 3u);
}

TEST_F(TwoScreens, AScreenLeavingTheStageByAnyRouteEndsItsWiring) {
    // One removal has to end two screens, popup and nested, and the explicit unsubscribe ends
    // title, taking the count from 3 to 0.
    popup->removeFromParent();  // takes the nested screen off the stage with it
    buttons.unsubscribe(*title);
    for (const Clip::Ptr& screen : {title, popup, nested}) EXPECT_EQ(screen->child("ok")->clicked.connectedCount(), 0u);
    EXPECT_EQ(buttons.screenCount(), 0u);
}

TEST_F(TwoScreens, AButtonMayEndItsOwnScreenWhileItsClickIsHandled) {
    Clip::Ptr closing = Clip::create("closing");
    closing->addChild(Clip::create("close"));
    root->addChild(closing);
    // The handler takes its own screen off the stage while the emit that called it is still
    // running, so the connection being dropped is the one in use.
    buttons.subscribe(closing, {"close"}, [&](ClickEvent&) { closing->removeFromParent(); });
    click(closing, "close");
    EXPECT_EQ(closing->child("close")->clicked.connectedCount(), 0u);
    EXPECT_EQ(buttons.screenCount(), 3u);
}

}  // namespace
}  // namespace fw
