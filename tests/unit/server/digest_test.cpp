/* Digest authentication: the header, the password file, and who gets in. */
#include "server/mg_auth.h"
#include "tests/unit/server/digest_client.h"
#include "tests/unit/server/server_harness.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

/* --- The header ---------------------------------------------------------------------------------------- */

/* The example of RFC 2617, section 3.5: Mufasa's password is "Circle Of Life". */
static const char example[] =
    "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
    "uri=\"/dir/index.html\", qop=auth, nc=00000001, cnonce=\"0a4f113b\", "
    "response=\"6629fae49393a05397450978507c4ef1\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";
static const char example_ha1[] = "939e7578ed9e3c518a452acee763bce9";

/* The example with one text in it replaced. */
static std::string example_with(const std::string &from, const std::string &to) {
  std::string text = example;
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

static bool parses(const std::string &header) {
  struct digest digest;
  return parse_digest(header.c_str(), &digest);
}

TEST(DigestHeader, ExampleOfTheStandardIsRead) {
  struct digest digest;
  ASSERT_TRUE(parse_digest(example, &digest));
  EXPECT_STREQ(digest.username, "Mufasa");
  EXPECT_STREQ(digest.nonce, "dcd98b7102dd2f0e8b11d0f600bfb0c093");
  EXPECT_STREQ(digest.uri, "/dir/index.html");
  EXPECT_STREQ(digest.qop, "auth");
  EXPECT_STREQ(digest.nc, "00000001");
  EXPECT_STREQ(digest.cnonce, "0a4f113b");
  EXPECT_STREQ(digest.response, "6629fae49393a05397450978507c4ef1");
}

TEST(DigestHeader, ExampleOfTheStandardIsRight) {
  struct digest digest;
  ASSERT_TRUE(parse_digest(example, &digest));
  EXPECT_EQ(md5_hex("Mufasa:testrealm@host.com:Circle Of Life"), example_ha1);
  EXPECT_TRUE(is_right_response(&digest, "GET", example_ha1));
}

TEST(DigestHeader, EveryFieldOfTheResponseCounts) {
  struct digest digest;
  ASSERT_TRUE(parse_digest(example, &digest));
  EXPECT_FALSE(is_right_response(&digest, "HEAD", example_ha1));
  EXPECT_FALSE(is_right_response(&digest, "GET", "939e7578ed9e3c518a452acee763bce8"));
  const char *changes[][2] = {
      {"dcd98b7102dd2f0e8b11d0f600bfb0c093", "dcd98b7102dd2f0e8b11d0f600bfb0c094"},
      {"00000001", "00000002"},
      {"0a4f113b", "0a4f113c"},
      {"/dir/index.html", "/dir/index.htm"},
      {"6629fae49393a05397450978507c4ef1", "6629fae49393a05397450978507c4ef0"},
      {"6629fae49393a05397450978507c4ef1", "6629FAE49393A05397450978507C4EF1"},
      {"6629fae49393a05397450978507c4ef1", "6629fae49393a05397450978507c4ef"},
      {"6629fae49393a05397450978507c4ef1", "6"},
  };
  for (const auto &[from, to] : changes) {
    ASSERT_TRUE(parse_digest(example_with(from, to).c_str(), &digest)) << to;
    EXPECT_FALSE(is_right_response(&digest, "GET", example_ha1)) << to;
  }
}

TEST(DigestHeader, SchemeCountsInAnyCase) {
  EXPECT_TRUE(parses(example_with("Digest ", "digest ")));
  EXPECT_TRUE(parses(example_with("Digest ", "DIGEST   ")));
}

TEST(DigestHeader, OtherSchemesAreRefused) {
  struct digest digest;
  EXPECT_FALSE(parse_digest(nullptr, &digest));
  for (const char *text : {"", "Digest", "Basic YW5uYTpvcGVu", "Digestive "})
    EXPECT_FALSE(parses(text)) << text;
  EXPECT_FALSE(parses(example_with("Digest ", "Basic ")));
  EXPECT_FALSE(parses(example_with("Digest ", "Digest,")));
}

TEST(DigestHeader, MissingOrEmptyFieldIsRefused) {
  const char *fields[] = {
      "username=\"Mufasa\"",
      "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\"",
      "uri=\"/dir/index.html\"",
      "qop=auth",
      "nc=00000001",
      "cnonce=\"0a4f113b\"",
      "response=\"6629fae49393a05397450978507c4ef1\"",
  };
  for (const char *field : fields) {
    const std::string text = field, name = text.substr(0, text.find('='));
    EXPECT_FALSE(parses(example_with(field, "other=1"))) << name;
    EXPECT_FALSE(parses(example_with(field, name + "=\"\""))) << name;
    EXPECT_FALSE(parses(example_with(field, name))) << name;
    EXPECT_FALSE(parses(example_with(field, "note=\"" + name + "=1\""))) << name;
  }
}

TEST(DigestHeader, FieldThatDoesNotFitIsRefusedNotCut) {
  const struct {
    const char *value;
    size_t longest;
  } fields[] = {
      {"Mufasa", 255},
      {"dcd98b7102dd2f0e8b11d0f600bfb0c093", 255},
      {"/dir/index.html", 16383},
      {"00000001", 15},
      {"0a4f113b", 255},
      {"6629fae49393a05397450978507c4ef1", 32},
  };
  for (const auto &field : fields) {
    EXPECT_TRUE(parses(example_with(field.value, std::string(field.longest, 'a')))) << field.value;
    EXPECT_FALSE(parses(example_with(field.value, std::string(field.longest + 1, 'a')))) << field.value;
  }
}

TEST(DigestHeader, OtherQualitiesOfProtectionAreRefused) {
  for (const char *qop : {"qop=auth-int", "qop=\"auth,auth-int\"", "qop=Auth", "qop=a"}) {
    EXPECT_FALSE(parses(example_with("qop=auth", qop))) << qop;
  }
  EXPECT_TRUE(parses(example_with("qop=auth", "qop=\"auth\"")));
}

/* --- The URI ------------------------------------------------------------------------------------------- */

TEST(DigestUri, OpensItsOwnRequestOnly) {
  const struct {
    const char *digest_uri, *uri, *query_string;
    bool opens;
  } cases[] = {
      {"/a", "/a", nullptr, true},
      {"/a", "/b", nullptr, false},
      {"/a", "/a/", nullptr, false},
      {"/a", "/", nullptr, false},
      {"/a?x=1", "/a", "x=1", true},
      {"/a?x=1", "/a", "x=2", false},
      {"/a?x=1", "/a", nullptr, false},
      {"/a", "/a", "x=1", false},
      {"/a?", "/a", "", true},
      {"/a", "/a", "", false},
      {"/a%20b%2fc", "/a b/c", nullptr, true}, /* as the request's own URI is decoded and normalised */
      {"//a/../b", "/a/b", nullptr, true},
      {"/a?%20", "/a", "%20", true},
      {"/a?%20", "/a", " ", false},
      {"/A", "/a", nullptr, false},
      {"http://host/a", "/a", nullptr, false},
  };
  for (const auto &c : cases) {
    struct digest digest = {};
    struct mg_connection conn = {};
    strcpy(digest.uri, c.digest_uri);
    conn.uri = c.uri;
    conn.query_string = c.query_string;
    EXPECT_EQ(is_for_this_uri(&digest, &conn), c.opens) << c.digest_uri << " for " << c.uri;
    EXPECT_STREQ(digest.uri, c.digest_uri) << "the response is computed with it";
  }
}

/* --- The password file --------------------------------------------------------------------------------- */

static const std::string hash(32, 'a');

/* What anna's line in the domain d of a password file ends with; "(none)" when there is none. */
static std::string find_anna(std::string text) {
  if (text.empty()) text = "\n"; /* fmemopen() takes no empty text */
  FILE *file = fmemopen(text.data(), text.size(), "r");
  char ha1[MD5_TEXT_SIZE];
  const bool found = find_ha1(file, "anna", "d", ha1);
  fclose(file);
  return found ? ha1 : "(none)";
}

TEST(PasswordFile, LineOfTheUserInTheDomainIsFound) {
  const std::string other(32, 'b');
  EXPECT_EQ(find_anna("anna:d:" + hash + "\n"), hash);
  EXPECT_EQ(find_anna("anna:d:" + hash), hash) << "without a line end";
  EXPECT_EQ(find_anna("anna:d:" + hash + "\r\n"), hash);
  EXPECT_EQ(find_anna("anna:e:" + other + "\nbert:d:" + other + "\nanna:d:" + hash + "\n"), hash);
  EXPECT_EQ(find_anna("anna:d:" + hash + "\nanna:d:" + other + "\n"), hash) << "the first counts";
  EXPECT_EQ(find_anna("#anna:d:" + other + "\n\n   \nanna\nanna:d\n::\nanna:d:" + hash + "\n"), hash);
}

TEST(PasswordFile, LineThatIsMalformedOpensNothing) {
  for (const std::string &line : {std::string(""),
                                  std::string("anna"),
                                  std::string("anna:d"),
                                  std::string("anna:d:"),
                                  "anna::" + hash,
                                  ":d:" + hash,
                                  "anna:" + hash,
                                  "#anna:d:" + hash,
                                  " anna:d:" + hash,
                                  "Anna:d:" + hash,
                                  "ann:d:" + hash,
                                  "annab:d:" + hash,
                                  "anna:d:" + hash.substr(1),
                                  "anna:d:" + hash + "a",
                                  "anna:d:" + hash + ":x",
                                  "anna:d:" + std::string(32, 'A'),
                                  "anna:d:" + std::string(32, 'g'),
                                  "anna:d:x:" + hash,
                                  "anna:d\n:" + hash,
                                  std::string("anna\0:d:", 8) + hash}) {
    EXPECT_EQ(find_anna(line + "\n"), "(none)") << line;
  }
}

TEST(PasswordFile, LongLinesAreSkippedWhole) {
  const std::string line = "anna:d:" + hash;
  for (size_t len : {1000u, 1015u, 1016u, 1017u, 1022u, 1023u, 1024u, 2046u, 5000u, 100000u}) {
    /* The line stands where a buffer's end might cut the one before it. */
    EXPECT_EQ(find_anna(std::string(len, 'x') + line + "\n"), "(none)") << len;
    EXPECT_EQ(find_anna(std::string(len, 'x') + "\n" + line + "\n"), hash) << len;
  }
  EXPECT_EQ(find_anna(line + " " + std::string(1022 - line.size() - 1, 'x') + "\n"), hash);
  EXPECT_EQ(find_anna(line + " " + std::string(1023 - line.size() - 1, 'x') + "\n"), "(none)");
}

TEST(PasswordFile, NamesAreBoundedNotCut) {
  const std::string user(255, 'u');
  std::string text = user + "u:d:" + hash + "\n" + user + ":d:" + hash + "\n";
  char ha1[MD5_TEXT_SIZE];
  FILE *file = fmemopen(text.data(), user.size() + 4 + hash.size(), "r"); /* the first line alone */
  EXPECT_FALSE(find_ha1(file, user.c_str(), "d", ha1));
  fclose(file);
  file = fmemopen(text.data(), text.size(), "r");
  EXPECT_TRUE(find_ha1(file, user.c_str(), "d", ha1));
  fclose(file);
}

/* --- Who gets in --------------------------------------------------------------------------------------- */

/* A server that serves files by itself; www/closed is anna's. */
class DigestAuthentication : public testing::Test {
protected:
  DigestAuthentication() {
    std::filesystem::create_directories(dir.file("www/closed/deeper"));
    write("www/open.txt", "open");
    write("www/closed/a.txt", "secret");
    write("www/closed/b.txt", "other");
    write("www/closed/deeper/c.txt", "not closed");
    write("www/closed/.htpasswd", password_line(anna));
    set("document_root", dir.file("www"));
  }

  void write(const std::string &name, const std::string &text) { std::ofstream(dir.file(name)) << text; }
  void set(const char *option, const std::string &value) {
    EXPECT_STREQ(mg_set_option(server.server, option, value.c_str()), nullptr);
  }
  /* The status and the body of the answer to a request with these header lines. */
  std::string get(const std::string &uri, const std::string &lines = "") {
    Client client(server.port());
    const std::string reply = server.ask(client, "GET " + uri + " HTTP/1.1\r\n" + lines + "\r\n");
    const size_t body = reply.find("\r\n\r\n");
    return reply.substr(9, 3) + " " + (body == std::string::npos ? reply : reply.substr(body + 4));
  }
  std::string get_as(const Account &account, const std::string &uri) {
    return get(uri, digest_line(account, "GET", uri));
  }

  TempDir dir;
  TestServer server;
  Account anna;
};

TEST_F(DigestAuthentication, ProtectedDirectoryAsksForCredentials) {
  Client client(server.port());
  const time_t before = time(nullptr);
  const std::string reply = server.ask(client, "GET /closed/a.txt HTTP/1.1\r\n\r\n");
  unsigned long nonce = 0;
  const char form[] =
      "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest qop=\"auth\", realm=\"mydomain.com\", "
      "nonce=\"%lu\"\r\n\r\n";
  ASSERT_EQ(sscanf(reply.c_str(), form, &nonce), 1) << reply;
  EXPECT_GE(nonce, static_cast<unsigned long>(before));
  char expected[256];
  snprintf(expected, sizeof(expected), form, nonce);
  EXPECT_EQ(reply, expected);
  EXPECT_TRUE(client.closed);
}

TEST_F(DigestAuthentication, RightDigestOpens) {
  EXPECT_EQ(get_as(anna, "/closed/a.txt"), "200 secret");
  EXPECT_EQ(get_as(anna, "/closed/a.txt?x=%41"), "200 secret");
  EXPECT_EQ(get_as(anna, "/closed/%61.txt"), "200 secret");
  EXPECT_EQ(get_as(anna, "/closed/none.txt"), "404 404 Not Found\n");
}

TEST_F(DigestAuthentication, WrongCredentialsAreAskedForAgain) {
  for (const Account &account :
       {Account{"anna", "mydomain.com", "wrong"}, Account{"bert", "mydomain.com", "open sesame"},
        Account{"anna", "elsewhere.com", "open sesame"}}) {
    EXPECT_EQ(get_as(account, "/closed/a.txt"), "401 ") << account.user << account.domain << account.password;
  }
  EXPECT_EQ(get("/closed/a.txt", "Authorization: Basic YW5uYTpvcGVuIHNlc2FtZQ==\r\n"), "401 ");
  EXPECT_EQ(get("/closed/none.txt"), "401 ") << "nor is told what is there";
}

TEST_F(DigestAuthentication, DigestOpensNoOtherRequest) {
  const std::string for_a = digest_line(anna, "GET", "/closed/a.txt");
  EXPECT_EQ(get("/closed/a.txt", for_a), "200 secret");
  EXPECT_EQ(get("/closed/b.txt", for_a), "401 ");
  EXPECT_EQ(get("/closed/a.txt?x", for_a), "401 ");
  EXPECT_EQ(get("/closed/a.txt", digest_line(anna, "HEAD", "/closed/a.txt")), "401 ");
}

TEST_F(DigestAuthentication, OnlyTheDirectoryItselfIsProtected) {
  EXPECT_EQ(get("/open.txt"), "200 open");
  EXPECT_EQ(get("/closed/deeper/c.txt"), "200 not closed");
  EXPECT_EQ(get("/closed/").substr(0, 4), "401 ");
  EXPECT_EQ(get_as(anna, "/closed/").substr(0, 4), "200 ");
}

TEST_F(DigestAuthentication, PasswordFileItselfIsNeverServed) {
  EXPECT_EQ(get_as(anna, "/closed/.htpasswd"), "404 404 Not Found\n");
}

TEST_F(DigestAuthentication, AccountsOfAnotherDomainDoNotCount) {
  set("auth_domain", "elsewhere.com");
  EXPECT_EQ(get_as(anna, "/closed/a.txt"), "401 ");
  Account there = anna;
  there.domain = "elsewhere.com";
  write("www/closed/.htpasswd", password_line(anna) + password_line(there));
  EXPECT_EQ(get_as(there, "/closed/a.txt"), "200 secret");
  set("auth_domain", "");
  EXPECT_EQ(get_as(there, "/closed/a.txt"), "401 ");
}

TEST_F(DigestAuthentication, PasswordFileThatCannotBeReadOpensNothing) {
  const std::string path = dir.file("www/closed/.htpasswd");
  const std::string line = password_line(anna);
  std::filesystem::remove(path);
  EXPECT_EQ(get("/closed/a.txt"), "200 secret") << "without the file there is no protection";
  std::filesystem::create_directory(path);
  EXPECT_EQ(get_as(anna, "/closed/a.txt"), "401 ") << "a directory";
  std::filesystem::remove(path);
  mkfifo(path.c_str(), 0600);
  EXPECT_EQ(get_as(anna, "/closed/a.txt"), "401 ") << "a pipe";
  std::filesystem::remove(path);
  std::filesystem::create_symlink("nowhere", path);
  EXPECT_EQ(get_as(anna, "/closed/a.txt"), "401 ") << "a link that leads nowhere";
  std::filesystem::remove(path);
  write("www/closed/.htpasswd", "");
  EXPECT_EQ(get_as(anna, "/closed/a.txt"), "401 ") << "an empty file";
}

TEST_F(DigestAuthentication, GlobalFileProtectsEverythingInPlaceOfTheOthers) {
  Account admin;
  admin.user = "admin";
  write("everyone", password_line(admin));
  set("global_auth_file", dir.file("everyone"));
  EXPECT_EQ(get("/open.txt"), "401 ");
  EXPECT_EQ(get_as(admin, "/open.txt"), "200 open");
  EXPECT_EQ(get_as(admin, "/closed/a.txt"), "200 secret");
  EXPECT_EQ(get_as(anna, "/closed/a.txt"), "401 ");
}

TEST_F(DigestAuthentication, GlobalFileThatIsNotThereOpensNothing) {
  set("global_auth_file", dir.file("none"));
  EXPECT_EQ(get("/open.txt"), "401 ");
  EXPECT_EQ(get_as(anna, "/open.txt"), "401 ");
}

TEST_F(DigestAuthentication, LinkedDirectoryIsProtectedByItsOwnFile) {
  std::filesystem::create_directory_symlink("closed", dir.file("www/door"));
  EXPECT_EQ(get("/door/a.txt"), "401 ");
  EXPECT_EQ(get_as(anna, "/door/a.txt"), "200 secret");
}
