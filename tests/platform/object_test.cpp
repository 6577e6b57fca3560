#include <gtest/gtest.h>

#include "platform/engine.h"

using namespace numivo;

TEST(GameObject, FindByPath) {
    Engine e;
    GameObject* root = e.CreateObject("GameUI");
    GameObject* score = e.CreateObject("scoreTxt", root);
    EXPECT_EQ(e.Find("GameUI/scoreTxt"), score);
    EXPECT_EQ(e.Find("GameUI/nothing"), nullptr);
}
