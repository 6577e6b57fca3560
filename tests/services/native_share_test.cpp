// Native panels, sharing through the desktop panel, and the services' configuration file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/os.h"
#include "platform/ui.h"
#include "services/native_ad_manager.h"
#include "services/native_unit.h"
#include "services/service_config.h"
#include "services/share.h"
#include "services/share_panel.h"

namespace numivo {
namespace {

// Checks three services without any network: native advertisement panels, sharing through the
// desktop panel, and the reading of the configuration file. The panel and share tests build a
// small engine by hand, step it frame by frame, and look at the objects or at what the recording
// system services noted. The configuration tests mostly pass JSON text to Parse and check that a
// bad value is left empty while its good neighbours are kept, with a warning where one is due. The
// order matters in the first two groups: sources, sheets and units are attached before the call
// that uses them.
class NativeFixture : public ::testing::Test {
protected:
    // The unit sits on the very object it shows and hides. Without a picture adImage is not set,
    // which is the case the third panel tests.
    NativeUnit* MakeUnit(const std::string& name, bool withPicture) {
        GameObject* panel = engine.CreateObject(name);
        auto* unit = panel->AddComponent<NativeUnit>();
        unit->adNativePanel = panel;
        unit->adHeadline = engine.CreateObject("Headline", panel)->AddComponent<TextLabel>();
        unit->adBody = engine.CreateObject("Body", panel)->AddComponent<TextLabel>();
        unit->adCallToAction = engine.CreateObject("Cta", panel)->AddComponent<TextLabel>();
        if (withPicture) unit->adImage = engine.CreateObject("Image", panel)->AddComponent<Image>();
        return unit;
    }
    void Boot(std::vector<NativeAd> content) {
        Engine::BuildScope build(engine);
        manager = engine.CreateObject("Managers")->AddComponent<NativeAdManager>();
        auto s = std::make_unique<LocalNativeAdSource>(std::move(content));
        // The plain pointer is taken before the move, so a test can still switch fill on and off
        // after the manager has received the source.
        source = s.get();
        manager->SetSource(std::move(s));
        manager->m_NativeUnit0 = MakeUnit("Panel0", true);
        manager->m_NativeUnit1 = MakeUnit("Panel1", true);
        manager->m_NativeUnit2 = MakeUnit("Panel2", false);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step(kFixedFrameSeconds);
    }
    // The body is made from the headline, so a text found in a panel tells which advertisement
    // filled it: "Two body" can only come from "Two".
    static NativeAd Ad(const std::string& headline, std::vector<std::string> images) {
        NativeAd ad;
        ad.headline = headline;
        ad.body = headline + " body";
        ad.callToAction = "PLAY";
        ad.images = std::move(images);
        return ad;
    }

    Engine engine;
    NativeAdManager* manager = nullptr;
    LocalNativeAdSource* source = nullptr;
};

TEST_F(NativeFixture, PanelsStayHiddenUntilFilledByTheFrameUpdate) {
    // The panels take the advertisements in order. The first has a picture and a place for it, the
    // second has no picture, and the third has a picture but no place for it.
    Boot({Ad("One", {"cell_empty"}), Ad("Two", {}), Ad("Three", {"cell_empty"})});
    manager->Init();
    NativeUnit* units[] = {manager->m_NativeUnit0, manager->m_NativeUnit1, manager->m_NativeUnit2};
    for (NativeUnit* u : units) EXPECT_FALSE(u->adNativePanel->activeSelf());
    // The load delay turned into frames. The two extra ones cover the fraction lost in the cast
    // and the frame that fills the panels.
    Step(static_cast<int>(LocalNativeAdSource::kLoadSeconds * kTargetFrameRate) + 2);
    for (NativeUnit* u : units) {
        EXPECT_TRUE(u->adNativePanel->activeSelf());
        // The flag is down again once the panel has been filled, so the same advertisement is not
        // filled in on every frame.
        EXPECT_FALSE(u->nativeLoaded);
        EXPECT_EQ(u->adCallToAction->text, "PLAY");
    }
    EXPECT_EQ(units[0]->adHeadline->text, "One");
    EXPECT_EQ(units[1]->adBody->text, "Two body");
    // An advertisement without pictures fills the texts and leaves the picture alone.
    const Sprite* before = units[1]->adImage->sprite;
    EXPECT_FALSE(units[1]->adNative->views.count(NativePart::Image));
    EXPECT_EQ(units[1]->adImage->sprite, before);
    EXPECT_TRUE(units[1]->adNative->views.count(NativePart::Headline));
    // A panel without a picture element skips it.
    EXPECT_FALSE(units[2]->adNative->views.count(NativePart::Image));
    EXPECT_TRUE(units[0]->adNative->views.count(NativePart::Image));
}

TEST_F(NativeFixture, FailedUnitStaysHiddenForTheRun) {
    Boot({Ad("One", {})});
    source->SetFill(false);
    manager->Init();
    Step(5 * kTargetFrameRate);
    // Fill is turned on again so that a retry would succeed; only then does a panel still hidden
    // five seconds later show that none was made.
    source->SetFill(true);
    Step(5 * kTargetFrameRate);
    EXPECT_FALSE(manager->m_NativeUnit0->adNativePanel->activeSelf()) << "no retry after a failure";
    EXPECT_EQ(manager->m_NativeUnit0->adNative, nullptr);
}

TEST_F(NativeFixture, CrossPromotionOpensStorePages) {
    Boot({});
    auto os = std::make_unique<RecordingOsServices>();
    RecordingOsServices* rec = os.get();
    // The recording services go in before either page is asked for. The plain pointer rec stays
    // usable because the engine keeps the object.
    engine.SetOsServices(std::move(os));
    manager->reefstackPage = "https://example.org/reef";
    manager->Reefstack();
    manager->Marevia();  // no page set: a message, nothing opened
    // The whole list is compared, so a page opened by the second call would fail the test too.
    EXPECT_EQ(rec->openedUrls, std::vector<std::string>{"https://example.org/reef"});
}

class ShareFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto os = std::make_unique<RecordingOsServices>("", "/tmp/cache");
        rec = os.get();
        engine.SetOsServices(std::move(os));
        panel = engine.CreateObject("ShareUI");
        label = engine.CreateObject("Message", panel)->AddComponent<TextLabel>();
        // Hidden at first, so that finding it active later shows that the share opened it.
        panel->SetActive(false);
        share = engine.CreateObject("Managers")->AddComponent<Share>();
        share->storeLink = "https://example.org/numivo";
        // The sheet is given object ids and the engine to find them with, not pointers to the
        // objects.
        share->SetSheet(std::make_unique<PanelShareSheet>(engine, panel->id(), label->id()));
    }
    Engine engine;
    RecordingOsServices* rec = nullptr;
    GameObject* panel = nullptr;
    TextLabel* label = nullptr;
    Share* share = nullptr;
};

TEST_F(ShareFixture, TextShareCopiesInvitationWithStoreLink) {
    share->ShareText();
    EXPECT_EQ(rec->clipboard,
              "Merge the same numbers to make a bigger double number.\nhttps://example.org/numivo");
    EXPECT_TRUE(panel->activeSelf());
    // Only one word of the message is looked for, so the rest of the wording can change without
    // breaking the test.
    EXPECT_NE(label->text.find("clipboard"), std::string::npos);
}

TEST_F(ShareFixture, ScreenshotShareWithoutPictureSharesMessageAndLinkAfterTheFrame) {
    share->ShareImg("Look at my score");
    EXPECT_FALSE(panel->activeSelf()) << "the screenshot waits for the end of the frame";
    // One frame is enough: the share waits for its end and then goes to the panel. With no
    // picture, the clipboard text has no line for a file.
    engine.Step(kFixedFrameSeconds);
    EXPECT_EQ(share->shareMessage, "Look at my score");
    EXPECT_EQ(rec->clipboard, "Look at my score\nhttps://example.org/numivo");
    EXPECT_TRUE(panel->activeSelf());
}

TEST(SharePanel, ClipboardTextListsTextLinkAndFile) {
    // The fields arrive as title, text, file and link, but the link is copied before the file and
    // the title not at all. Empty parts leave no blank line, as the second check shows.
    EXPECT_EQ(PanelShareSheet::ClipboardText({"S", "hi", "/tmp/shared img.png", "https://x"}),
              "hi\nhttps://x\n/tmp/shared img.png");
    EXPECT_EQ(PanelShareSheet::ClipboardText({"S", "", "", "https://x"}), "https://x");
}

// ---- configuration ----------------------------------------------------------------------------------

TEST(ServiceConfig, TheBuildsFileHasEveryValueInItsForm) {
    const ServiceConfig& c = ServiceConfig::Get();
    // Parse leaves a value empty when it is missing or has the wrong form, so not being empty
    // means that the file has it and that it passed its check.
    for (const std::string* v :
         {&c.storeLink, &c.privacyPolicy, &c.termsOfService, &c.supportMail, &c.reefstackPage, &c.mareviaPage,
          &c.adSdkKey, &c.interstitialUnit, &c.interstitialLongUnit, &c.rewardedUnit, &c.bannerUnit,
          &c.pushApplicationId, &c.analyticsKey})
        EXPECT_FALSE(v->empty());
    // A badly formed entry is left out of its list, so the exact count catches a single wrong id.
    EXPECT_EQ(c.testDeviceIds.size(), 12u);
    for (const std::string& n : c.nativeUnits) EXPECT_FALSE(n.empty());
    EXPECT_EQ(c.nativeTestDeviceIds.size(), 3u);
    // The four full-screen and banner units must differ: callbacks are told apart by unit.
    std::vector<std::string> units{c.interstitialUnit, c.interstitialLongUnit, c.rewardedUnit, c.bannerUnit};
    // adjacent_find compares only neighbours, so equal units must first be sorted next to each
    // other.
    std::sort(units.begin(), units.end());
    EXPECT_EQ(std::adjacent_find(units.begin(), units.end()), units.end());
}

TEST(ServiceConfig, BadValuesAreLeftEmpty) {
    struct Case {
        const char* json;
        // A pointer to the member lets one table check different fields of the parsed result.
        std::string ServiceConfig::*field;
    };
    // Each value breaks one rule: a link with the wrong scheme, a number where text belongs, a
    // unit in capitals, a unit of 15 digits, a key that is too short and an address without an @.
    const Case cases[] = {
        {R"({"storeLink": "ftp://x"})", &ServiceConfig::storeLink},
        {R"({"storeLink": 5})", &ServiceConfig::storeLink},
        {R"({"ads": {"rewardedUnit": "04DBA41ECCCC3FC1"}})", &ServiceConfig::rewardedUnit},
        {R"({"ads": {"rewardedUnit": "04dba41ecccc3fc"}})", &ServiceConfig::rewardedUnit},
        {R"({"ads": {"sdkKey": "short"}})", &ServiceConfig::adSdkKey},
        {R"({"supportMail": "nobody"})", &ServiceConfig::supportMail},
    };
    for (const Case& c : cases)
        EXPECT_TRUE((ServiceConfig::Parse(c.json, "test").*c.field).empty()) << c.json;
    // Text that is not JSON gives a configuration with empty values, not an exception.
    ServiceConfig broken = ServiceConfig::Parse("{not json", "test");
    EXPECT_TRUE(broken.storeLink.empty());
    // Right in every value, but nested deeper than any settings file: not read at all.
    ::testing::internal::CaptureStderr();
    // A hundred arrays inside the object make 101 levels, past the limit of 64. The brackets
    // balance and the link is good, so depth alone can be the reason for refusing it.
    ServiceConfig deep = ServiceConfig::Parse(R"({"storeLink": "https://example.org", "later": )" +
                                                  std::string(100, '[') + std::string(100, ']') + "}",
                                              "test");
    const std::string deepLog = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(deep.storeLink.empty());
    EXPECT_NE(deepLog.find("test: it nests arrays and objects deeper than 64 levels"), std::string::npos)
        << deepLog;
    ServiceConfig mixed = ServiceConfig::Parse(
        R"({"ads": {"testDeviceIds": ["c48bbf33-feff-9243-a8f5-06b40928b5b7", "nope"],
                    "nativeTestDeviceIds": ["SIMULATOR", "0123456789ABCDEF0123456789ABCDEF", "0123"]}})",
        "test");
    // One wrong entry does not spoil its list: "nope" goes and the other id stays, and of the
    // three native ones only "0123" is dropped.
    EXPECT_EQ(mixed.testDeviceIds.size(), 1u);
    EXPECT_EQ(mixed.nativeTestDeviceIds.size(), 2u);
}

// The support address becomes the title's mailto: link: only one bare mailbox is taken, never
// one that would add headers to the link. A refused one leaves no address, with one warning.
TEST(ServiceConfig, TheSupportAddressIsOneBareMailboxOrNone) {
    struct Case {
        std::string address;
        bool taken;
    };
    // The last rows include the length limits: 65 characters before the @ is one over the 64
    // allowed, and a domain label of 64 is one over 63. The rows with ? and & would add a copy to
    // the mail, and the one with a line break a header.
    const Case cases[] = {
        {"support@numivo.example.org", true},
        {"first.last+numivo@mail-1.example.org", true},
        {"a@b.co", true},
        {"help@example.org?cc=someone@example.net", false},
        {"help@example.org&bcc=someone@example.net", false},
        {"help@example.org#top", false},
        {"help%40example.org@example.net", false},
        {"help me@example.org", false},
        {"\"help\"@example.org", false},
        {"o'brien@example.org", false},
        {"<help@example.org>", false},
        {"help@example.org\r\nBcc: someone@example.net", false},
        {"help@@example.org", false},
        {"help@example.org@example.net", false},
        {"@example.org", false},
        {"help@", false},
        {"help@localhost", false},
        {"help@-example.org", false},
        {"help@example..org", false},
        {".help@example.org", false},
        {"he..lp@example.org", false},
        {"h\xC3\xA9lp@example.org", false},
        {std::string(65, 'a') + "@example.org", false},
        {"help@" + std::string(64, 'a') + ".org", false},
        {"nobody", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ::testing::internal::CaptureStderr();
        // The library writes the JSON, so quotes and line breaks inside an address are escaped and
        // reach the check unchanged.
        ServiceConfig config =
            ServiceConfig::Parse(nlohmann::json{{"supportMail", c.address}}.dump(), "test");
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(config.supportMail, c.taken ? c.address : "");
        // (Every other value is missing from this file and has its own line.)
        std::vector<std::string> said;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.find("supportMail") != std::string::npos) said.push_back(line);
        if (c.taken) {
            EXPECT_TRUE(said.empty()) << log;
        } else {
            ASSERT_EQ(said.size(), 1u) << log;
            // rfind from position 0 matches only at the start of the line, so nothing may stand
            // before the warning.
            EXPECT_EQ(said[0].rfind("numivo: warning: test: supportMail is not one mailbox", 0), 0u)
                << said[0];
            // getline cuts at the line feed only, so a carriage return copied raw from the address
            // would still be in this line.
            EXPECT_EQ(said[0].find('\r'), std::string::npos) << "the value is quoted escaped";
        }
    }
}

// A configuration value past 2048 bytes is a damaged file whatever it starts with: it is left
// empty (an entry of a list left out) with a warning that does not repeat it.
TEST(ServiceConfig, OverlongTextsAreLeftEmptyWithAShortWarning) {
    // 4027 bytes behind a good https start, so only the length can be the reason for refusing it;
    // the id below, at 3000, is over the limit as well.
    const std::string longLink = "https://numivo.example.org/" + std::string(4000, 'a');
    const std::string longId = std::string(3000, 'b');
    ::testing::internal::CaptureStderr();
    ServiceConfig config = ServiceConfig::Parse(
        nlohmann::json{{"storeLink", longLink},
                       {"privacyPolicy", "https://numivo.example.org/privacy"},
                       {"ads", {{"testDeviceIds", {"c48bbf33-feff-9243-a8f5-06b40928b5b7", longId}}}}}
            .dump(),
        "test");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(config.storeLink, "");
    // A value next to the overlong one is kept: the limit works value by value and does not reject
    // the file.
    EXPECT_EQ(config.privacyPolicy, "https://numivo.example.org/privacy");
    EXPECT_EQ(config.testDeviceIds, std::vector<std::string>{"c48bbf33-feff-9243-a8f5-06b40928b5b7"});
    EXPECT_NE(log.find("test: storeLink is longer than 2048 bytes"), std::string::npos) << log;
    EXPECT_NE(log.find("test: ads.testDeviceIds has an entry longer than 2048 bytes"), std::string::npos)
        << log;
    // Goes through the log line by line. With fewer than 300 bytes in each, neither overlong value
    // can have been repeated in a warning.
    for (std::size_t at = 0, end; at < log.size(); at = end + 1) {
        end = log.find('\n', at);
        EXPECT_LT(end - at, 300u) << log.substr(at, 300);
    }
}

}  // namespace
}  // namespace numivo
