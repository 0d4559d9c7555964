"""Transfers that go wrong: whom the switch trusts, what servers do, and what stays as it was."""

import os
import socket
import threading
import urllib.parse

import harness
import servers
from harness import read_text
from servers import response
from system import BUSY, STARTING
from transfers import SCHEMES, TIMES, TransferTest, completed


class Trust(TransferTest):
    SCHEMES = ("https", "sftp", "scp")
    IMAGE = b"an image" * 100

    def setUp(self):
        super().setUp()
        for server in self.servers.values():
            server.write("a.img", self.IMAGE)

    def check(self, scheme, outcome):
        self.assertEqual(self.download_image(self.servers[scheme].url("a.img")), outcome)

    def test_host_keys(self):
        unknown = "Failed: the server's host key is not a known one."
        for scheme in ("sftp", "scp"):
            port = self.servers[scheme].port
            right = servers.known_host(port)
            other = right.replace(right.split()[2], read_text(self.other_key()).split()[1])
            for text, outcome in (("", unknown), (other, unknown),
                                  (right.replace(f"{port}", f"{port + 1}"), unknown),
                                  (other.replace(f"{port}", f"{port + 1}") + right, completed(self.IMAGE))):
                self.trust("known_hosts", text)
                self.check(scheme, outcome)
            os.unlink(self.stored_path("known_hosts"))
            self.check(scheme, unknown)

    def other_key(self):
        path = os.path.join(self.daemon.root, "other")
        if not os.path.exists(path):
            servers.make_key(path)
        return path + ".pub"

    def test_certificates(self):
        untrusted = r"Failed: the server's certificate is not trusted: [^\n]+\."
        authority = read_text(self.stored_path("trusted-ca.pem"))
        self.check("https", completed(self.IMAGE))
        self.trust("trusted-ca.pem", harness.certificate())
        self.assertRegex(self.download_image(self.servers["https"].url("a.img")), untrusted)
        os.unlink(self.stored_path("trusted-ca.pem"))
        self.assertRegex(self.download_image(self.servers["https"].url("a.img")), untrusted)
        self.trust("trusted-ca.pem", authority)
        self.check("https", completed(self.IMAGE))
        url = self.servers["https"].url("a.img").replace("127.0.0.1", "localhost")
        self.assertEqual(self.download_image(url), "Failed: the server's certificate is for another name.")

    def test_the_switchs_own_key(self):
        """With a key of its own the switch needs no password."""
        private = os.path.join(self.daemon.root, "own")
        servers.make_key(private)
        for scheme in ("sftp", "scp"):
            server = self.servers[scheme]
            url = server.url("a.img", password=None)
            self.assertEqual(self.download_image(url), "Failed: the server refuses user or password.")
            server.allow_key(read_text(private + ".pub"))
            self.trust("transfer-key", read_text(private))
            self.assertEqual(self.download_image(url), completed(self.IMAGE))
            os.unlink(self.stored_path("transfer-key"))


class Failures(TransferTest):
    """What was stored before stays, whatever happens."""

    OLD = b"the old image"

    def setUp(self):
        super().setUp()
        self.assertEqual(self.download_image(self.answering(response("200 OK", self.OLD)).url()),
                         completed(self.OLD))

    def assert_fails(self, url, pattern):
        self.assertRegex(self.download_image(url), rf"^Failed: {pattern}\.$")
        self.assertEqual(self.stored("images/active"), self.OLD)
        self.assertEqual(os.listdir(self.stored_path("images")).count("active"), 1)
        self.assertEqual([name for name in os.listdir(self.daemon.state_dir) if "part" in name], [])

    def test_no_such_file(self):
        for scheme in SCHEMES:
            with self.subTest(scheme):
                self.assert_fails(self.servers[scheme].url("nothing"),
                                  r"the server has no such file( \(\d+\))?")

    def test_wrong_user_or_password(self):
        for scheme in SCHEMES:
            if scheme == "tftp":
                continue
            self.servers[scheme].write("private/a", b"x")
            for account in ({"password": "wrong"}, {"user": "wrong"}):
                with self.subTest(scheme):
                    self.assert_fails(self.servers[scheme].url("private/a", **account),
                              r"the server (denies access( \(\d+\))?|refuses user or password)")

    def test_answers_of_web_servers(self):
        for status, pattern in (("404 Not Found", r"the server has no such file \(404\)"),
                                ("403 Forbidden", r"the server denies access \(403\)"),
                                ("401 Unauthorized", r"the server denies access \(401\)"),
                                ("500 Oops", r"the server refuses \(500\)"),
                                ("503 Later", r"the server refuses \(503\)")):
            self.assert_fails(self.answering(response(status, b"sorry")).url(), pattern)
        self.assert_fails(self.answering(b"").url(), "the server closed the connection without an answer")

    def test_stalls(self):
        self.limit("transfer-stall-seconds", 1)

        def talk(connection):
            connection.sendall(response("200 OK", b"x" * 100, length=1000))
            server.wait()
        server = self.crooked(talk)
        self.assert_fails(server.url(), "no data has moved for 1 s")

    def test_never_answers(self):
        self.limit("transfer-connect-seconds", 1)
        self.limit("transfer-stall-seconds", 1)
        server = self.crooked(lambda _: server.wait())
        self.assert_fails(server.url(), "(the server does not answer|no data has moved for 1 s)")

    def test_drips(self):
        """A byte now and then is a transfer that goes on, until it has taken too long."""
        self.limit("transfer-image-seconds", 2)

        def talk(connection):
            connection.sendall(response("200 OK", length=1000))
            while not server.wait(0.2):
                connection.sendall(b"x")
        server = self.crooked(talk)
        self.assert_fails(server.url(), "it took longer than 2 s")

    def test_cut(self):
        for answer in (response("200 OK", b"x" * 500, length=1000), b"HTTP/1.1 200 OK\r\nContent-Le",
                       b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabc"):
            self.assert_fails(self.answering(answer).url(),
                              r"the (connection ended before the file did|server .*)")

    def test_too_large(self):
        self.limit("transfer-image-kib", 1)
        told = response("200 OK", b"x" * 1025)
        self.assert_fails(self.answering(told).url(), "the file is larger than .*")
        untold = b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + b"x" * 1025
        self.assert_fails(self.answering(untold).url(), "the file is larger than .*")

        def endless(connection):
            connection.sendall(b"HTTP/1.1 200 OK\r\n\r\n")
            while True:
                connection.sendall(b"x" * 65536)
        self.assert_fails(self.crooked(endless).url(), "the file is larger than .*")
        fits = b"x" * 1024
        self.assertEqual(self.download_image(self.answering(response("200 OK", fits)).url()), completed(fits))

    def test_redirections(self):
        """None leads to where a URL of the request could not, nor from TLS to clear text."""
        for location in ("file:///etc/passwd", "gopher://127.0.0.1/", "ldap://127.0.0.1/",
                         "dict://127.0.0.1/x"):
            self.assert_fails(self.answering(response("302 Found", b"", f"Location: {location}")).url(),
                              r"\S.*")
        clear = self.answering(response("200 OK", b"in clear text"))
        secure = self.answering(response("302 Found", b"", f"Location: {clear.url()}"), tls=True)
        self.assert_fails(secure.url(), r"\S.*")
        self.assertEqual(clear.requests, [])
        circle = self.crooked(lambda connection: connection.sendall(
            response("302 Found", b"", f"Location: {circle.url()}")))
        self.assert_fails(circle.url(), "the server redirects too often")

    def test_credentials_do_not_go_to_another_host(self):
        other = self.answering(response("200 OK", self.OLD))
        first = self.answering(response("302 Found", b"",
                                        f"Location: {other.url().replace('127.0.0.1', 'localhost')}"))
        user, password = servers.quoted(servers.USER), servers.quoted(servers.PASSWORD)
        self.download_image(first.url(who=f"{user}:{password}@"))
        self.assertIn(b"Authorization: ", first.requests[0])
        for head in other.requests:
            self.assertNotIn(b"Authorization: ", head)

    def test_unreachable(self):
        with socket.create_server(("127.0.0.1", 0)) as closed:
            port = closed.getsockname()[1]
        self.limit("transfer-connect-seconds", 1)
        for scheme in SCHEMES:
            self.assert_fails(f"{scheme}://127.0.0.1:{port}/file", r"\S.*")
        self.assert_fails("http://a-name.invalid/file", "the server's name cannot be resolved")

    def test_no_server_for_an_upload(self):
        with socket.create_server(("127.0.0.1", 0)) as closed:
            port = closed.getsockname()[1]
        self.assertEqual(self.upload_config(f"http://127.0.0.1:{port}/file", 3),
                         "Failed: the server cannot be reached.")
        refusing = self.answering(response("403 Forbidden"))
        self.assertEqual(self.upload_config(refusing.url(), 3), "Failed: the server denies access (403).")

    def test_no_room(self):
        self.daemon.expect_log(r"File too large|lines were dropped|cannot store")
        self.daemon.limit_files(1000)
        self.assert_fails(self.answering(response("200 OK", b"x" * 100000)).url(),
                          "the switch cannot store the file.*")
        self.daemon.limit_files(-1)


class OneAtATime(TransferTest):
    SCHEMES = ("http",)

    def setUp(self):
        super().setUp()
        self.release = threading.Event()
        self.addCleanup(self.release.set)

        def talk(connection):
            connection.sendall(response("200 OK", b"12345", length=10))
            self.release.wait()
            connection.sendall(b"67890")
        self.held = self.crooked(talk)

    def test_another_transfer_is_refused_meanwhile(self):
        self.daemon.lab("save")
        self.start("/download/image", url=self.held.url(), img="active", auto="n")
        self.wait_for_status(r"Receiving: 5 of 10 bytes\.")
        for uri, variables in (("/download/image", {"img": "backup", "auto": "y"}),
                               ("/download/config", {"cfg": 2, "auto": "n"}),
                               ("/download/script", {"scr": "a.scr", "act": "n"}),
                               ("/upload/config", {"cfg": 3, "sn": 1})):
            self.refuse(BUSY, uri, url=self.servers["http"].url("x"), **variables)
        self.assertEqual(self.status(), ("Receiving: 5 of 10 bytes.", "50"))
        self.assertEqual(self.status("upload"), ("No upload so far.", "50"))
        self.release.set()
        self.assertEqual(self.outcome(), "Completed: 10 bytes.")
        self.assertFalse(self.servers["http"].has("x"))

    def test_reload_cancels(self):
        self.start("/download/image", url=self.held.url(), img="active", auto="n")
        self.wait_for_status(r"Receiving: 5 of 10 bytes\.")
        self.ask("POST", "/system/reload", "value=1")
        self.assertEqual(self.outcome(), "Cancelled.")
        self.assertIsNone(self.stored("images/active"))

    def test_sudden_death_leaves_the_old_file_whole(self):
        for cfg in (1, 2):
            self.servers["http"].write("c", b"vlan 10\n")
            self.download_config(self.servers["http"].url("c"), cfg)
        images = self.answering(response("200 OK", b"old"))
        self.download_image(images.url())
        before = {name: self.stored(name) for name in ("startup-config", "backup-config", "images/active")}
        for uri, variables in (("/download/image", {"img": "active", "auto": "n"}),
                               ("/download/config", {"cfg": 2, "auto": "n"}),
                               ("/download/config", {"cfg": 1, "auto": "y", **TIMES})):
            self.start(uri, url=self.held.url(), **variables)
            self.wait_for_status(r"Receiving: 5 of 10 bytes\.")
            self.restart()
            self.assertEqual({name: self.stored(name) for name in before}, before)
            self.assertEqual([name for name in os.listdir(self.daemon.state_dir) if "part" in name], [])
            self.assertEqual(self.status(), ("No download so far.", "0"))
        self.assertEqual(self.download_image(images.url()), "Completed: 3 bytes.")

    def test_the_daemon_goes_on_serving(self):
        self.start("/download/image", url=self.held.url(), img="active", auto="n")
        for vid in range(2, 40):
            self.ask("POST", f"/vlans/{vid}")
        self.assert_serves(self.daemon)


class Secrets(TransferTest):
    """What logs in to a server shows nowhere."""

    def everything_said(self):
        said = self.daemon.stderr() + self.daemon.stdout()
        for name in os.listdir(self.daemon.state_dir):
            path = os.path.join(self.daemon.state_dir, name)
            if os.path.isfile(path):
                said += read_text(path)
        for place, _, names in os.walk(self.stored_path("images")):
            said += "".join(read_text(os.path.join(place, name)) for name in names if name.endswith(".info"))
        return said + self.daemon.lab("show", "images")

    def assert_not_said(self, *secrets):
        said = self.everything_said()
        for secret in secrets:
            for form in servers.secrets(secret):
                self.assertNotIn(form.lower(), said.lower())

    def test_neither_user_nor_password_in_any_log(self):
        self.ask("PUT", "/logging/console/severityLevel", "value=7")
        for scheme, server in self.servers.items():
            server.write("a.img", b"x")
            for url in (server.url("a.img"), server.url("nothing"),
                        server.url("a.img", password="wr0ng/w0rd")):
                self.download_image(url)
                self.upload_config(url.replace("a.img", "b.txt"), 3)
                form = {"url": url, "img": "active", "auto": "n"}
                reply = self.logged_in.ask("POST", "/download/image", urllib.parse.urlencode(form))
                self.assert_answers(reply, STARTING, {})
                self.outcome()
            self.assertIn(server.url("a.img", user=None), self.everything_said())
        self.assert_not_said(servers.PASSWORD, "wr0ng/w0rd", servers.USER)

    def test_urls_that_are_refused(self):
        for url in ("gopher://someone:s3cr3t-w0rd@127.0.0.1/", "http://someone:s3cr3t-w0rd@[::1",
                    "http://someone:s3cr3t-w0rd@a-name.invalid/x"):
            for ask in (lambda form: self.post("/download/image", **form),
                        lambda form: self.logged_in.ask("POST", "/download/image",
                                                        urllib.parse.urlencode(form))):
                if ask({"url": url, "img": "active", "auto": "n"}).code() == 0:
                    self.outcome()
        self.assert_not_said("s3cr3t-w0rd")


if __name__ == "__main__":
    harness.main()
