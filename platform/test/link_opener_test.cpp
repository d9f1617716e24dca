// A link never ends in nothing: opened, copied when the browser cannot start, or
// refused (and then not copied) when it is not a web address.
#include "platform/link_opener.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_browser.h"
#include "platform/fake/fake_clipboard.h"

namespace Orvanta::Platform {
namespace {

TEST(LinkOpener, OpensCopiesOnAFailedStartAndNeverCopiesARefusedAddress) {
  struct Case {
    const char* url;
    bool browserFails;
    LinkOutcome outcome;
    const char* clipboard;
  };
  const Case cases[] = {
      {"https://svc.test/privacy.html", false, LinkOutcome::Opened, ""},
      {"https://svc.test/privacy.html", true, LinkOutcome::Copied, "https://svc.test/privacy.html"},
      {"file:///etc/passwd", true, LinkOutcome::Refused, ""},
      {"javascript:alert(1)", false, LinkOutcome::Refused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    FakeBrowser browser;
    FakeClipboard clipboard;
    browser.SetFailOpen(c.browserFails);
    EXPECT_EQ(OpenOrCopy(browser, clipboard, c.url), c.outcome);
    EXPECT_EQ(clipboard.GetText(), c.clipboard);
    EXPECT_EQ(LinkOutcomeText(c.outcome).empty(), c.outcome == LinkOutcome::Opened);
  }
  EXPECT_EQ(LinkOutcomeText(LinkOutcome::Copied), "无法打开页面，网址已复制到剪贴板");
}

}  // namespace
}  // namespace Orvanta::Platform
