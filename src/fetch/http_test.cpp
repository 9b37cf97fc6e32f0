#include "fetch/http.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "support/http_server.h"
#include "support/stalled_server.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;

TEST(HeadRequest, StatusAndContentType) {
  ScopedEnv noProxy("no_proxy", "127.0.0.1");
  HttpServer server;
  server.ServeBody("/theme.zip", "application/zip", "PK");
  server.ServeBody("/page", "text/html; charset=utf-8", "<html>");
  server.ServeBody("/none", std::nullopt, "x");
  server.Serve("/bare404", {.status = 404, .reason = "", .headers = {}, .body = ""});
  server.Serve("/teapot", {.status = 499, .reason = "Custom Reason", .headers = {}, .body = ""});
  server.Serve("/twice",
               {.status = 200,
                .reason = std::nullopt,
                .headers = {{"content-TYPE", "application/zip"}, {"Content-Type", "text/plain"}},
                .body = ""});
  server.Redirect("/r1", "/r2", 301);
  server.Redirect("/r2", server.Url("/theme.zip"), 307);
  struct {
    std::string path;
    long code;
    std::string status, type;
  } cases[] = {
      {"/theme.zip", 200, "200 OK", "application/zip"},
      {"/page", 200, "200 OK", "text/html; charset=utf-8"},
      {"/none", 200, "200 OK", ""},
      {"/missing", 404, "404 Not Found", "text/plain"},
      {"/bare404", 404, "404 Not Found", ""},
      {"/teapot", 499, "499 Custom Reason", ""},
      {"/twice", 200, "200 OK", "application/zip"},
      {"/r1", 200, "200 OK", "application/zip"},
  };
  for (const auto& c : cases) {
    auto r = HeadRequest(server.Url(c.path));
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.error().text();
    EXPECT_EQ(r->statusCode, c.code) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->contentType, c.type) << c.path;
  }
  auto requests = server.Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "HEAD /theme.zip"), 2);
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const std::string& r) { return r.starts_with("GET"); }),
            0);
}

TEST(HeadRequest, Failures) {
  ScopedEnv noProxy("no_proxy", "127.0.0.1");
  HttpServer server;
  server.Redirect("/loop", "/loop");
  auto loop = HeadRequest(server.Url("/loop"));
  ASSERT_FALSE(loop.ok());
  EXPECT_THAT(loop.error().text(), ::testing::StartsWith("HEAD " + server.Url("/loop") + ": "));
  // Eleven requests: the first and ten redirects.
  EXPECT_EQ(server.Requests().size(), 11u);

  // Only HTTP: no local files.
  EXPECT_FALSE(HeadRequest("file://localhost/etc/passwd").ok());
  server.Redirect("/to-file", "file:///etc/passwd");
  EXPECT_FALSE(HeadRequest(server.Url("/to-file")).ok());

  // Nothing listens on port 1.
  std::string url = "http://127.0.0.1:1/x";
  auto refused = HeadRequest(url);
  ASSERT_FALSE(refused.ok());
  EXPECT_THAT(refused.error().text(), ::testing::StartsWith("HEAD " + url + ": "));
}

TEST(HttpGet, BodiesIntoMemoryOrAFile) {
  ScopedEnv noProxy("no_proxy", "127.0.0.1");
  HttpServer server;
  std::string big(300000, 'x');
  server.ServeBody("/big.zip", "application/zip", big);
  server.Redirect("/latest", "/big.zip");
  server.ServeBody("/small", "text/plain", "hello");
  auto small = HttpGet({.url = server.Url("/small")});
  ASSERT_TRUE(small.ok()) << small.error().text();
  EXPECT_EQ(small->statusCode, 200);
  EXPECT_EQ(small->body, "hello");
  EXPECT_EQ(small->contentType, "text/plain");

  TempDir dir;
  auto file = HttpGet({.url = server.Url("/latest"), .toFile = dir / "a.zip"});
  ASSERT_TRUE(file.ok()) << file.error().text();
  EXPECT_EQ(file->status, "200 OK");
  EXPECT_EQ(file->bytes, static_cast<int64_t>(big.size()));
  EXPECT_EQ(file->body, "");
  EXPECT_EQ(ReadTextFile(dir / "a.zip"), big);

  // A missing page is an answer, not a failure.
  auto missing = HttpGet({.url = server.Url("/missing")});
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing->status, "404 Not Found");

  // Larger than allowed: stopped.
  auto capped = HttpGet({.url = server.Url("/big.zip"), .toFile = dir / "b.zip", .maxBytes = 1000});
  ASSERT_FALSE(capped.ok());
  EXPECT_EQ(capped.error().text(),
            "GET " + server.Url("/big.zip") + ": 127.0.0.1 sent more than 1000 bytes");

  EXPECT_FALSE(HttpGet({.url = "file:///etc/passwd"}).ok());
  auto unwritable = HttpGet({.url = server.Url("/small"), .toFile = dir / "no/such/folder"});
  ASSERT_FALSE(unwritable.ok());
}

// A server that accepts and never answers is given up on, with an error
// saying so (ETIMEDOUT at its root).
TEST(HttpGet, AServerThatNeverAnswers) {
  ScopedEnv noProxy("no_proxy", "127.0.0.1");
  ScopedEnv connect("VELUM_CONNECT_TIMEOUT", "1");
  ScopedEnv stall("VELUM_STALL_TIMEOUT", "1");
  StalledServer stalled;
  std::string url = "http://" + stalled.HostPort() + "/x.zip";
  auto r = HttpGet({.url = url});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "GET " + url + ": no answer from 127.0.0.1 within 1 s");
  EXPECT_EQ(r.error().root().code(), ETIMEDOUT);
  auto head = HeadRequest(url);
  ASSERT_FALSE(head.ok());
  EXPECT_EQ(head.error().text(), "HEAD " + url + ": no answer from 127.0.0.1 within 1 s");
}

TEST(StatusPhrase, Standard) {
  EXPECT_EQ(StatusPhrase(404), "Not Found");
  EXPECT_EQ(StatusPhrase(200), "OK");
  EXPECT_EQ(StatusPhrase(599), "");
}

}  // namespace
}  // namespace velum
