"""Transfers between the switch and file servers, by every scheme: what is stored and sent, what is told of it, and
what becomes of transfers that go wrong."""

import contextlib
import hashlib
import io
import os
import re
import socket
import tarfile
import threading
import urllib.parse

import harness
import servers
from harness import eventually, read_text
from scenes import FlowTest
from servers import CrookedServer, FileServer, response
from system import (APPLIED, BUSY, LISTED, NOT_STARTED, STARTING, download_status, scripts, startup_info,
                    upload_status)
from wire import FAILED, GOT, REFUSED

SCHEMES = ("tftp", "ftp", "http", "https", "sftp", "scp")
ENDED = re.compile(r"(Completed|Failed|Cancelled)\b.*\.")
TIMES = {"cfgtime": "2026-01-02T03:04", "updatetime": "2026-01-03T04:05"}


class TransferTest(FlowTest):
    """All servers are there for all tests of a class; the switch trusts them unless a test says otherwise."""

    SCHEMES = SCHEMES

    @classmethod
    def setUpClass(cls):
        cls.addClassCleanup(servers.Keys.remove)
        cls.servers = {}
        for scheme in cls.SCHEMES:
            cls.servers[scheme] = FileServer(scheme)
            cls.addClassCleanup(cls.servers[scheme].finish)
            cls.servers[scheme].start()

    def setUp(self):
        super().setUp()
        self.trust("trusted-ca.pem", read_text(servers.Keys.get().path("ca.pem")))
        self.trust("known_hosts", "".join(servers.known_host(server.port) for server in self.servers.values()))

    def trust(self, name, text):
        with open(self.stored_path(name), "w", encoding="ascii") as file:
            file.write(text)

    def stored_path(self, name):
        return os.path.join(self.daemon.state_dir, name)

    def stored(self, name):
        """A file of the switch; None when it is not there."""
        with contextlib.suppress(FileNotFoundError), open(self.stored_path(name), "rb") as file:
            return file.read()

    def limit(self, name, value):
        self.daemon.lab("limit", name, str(value))

    def crooked(self, talk, tls=False):
        server = CrookedServer(talk, tls)
        self.addCleanup(server.close)
        return server

    def answering(self, *answers, tls=False):
        """A server that gives these bytes for one request after the other, the last one again and again."""
        left = list(answers)
        return self.crooked(lambda connection: connection.sendall(left.pop(0) if left[1:] else left[0]), tls)

    # Asking for transfers

    def post(self, uri, **variables):
        return self.logged_in.ask("POST", uri, body=urllib.parse.urlencode(variables))

    def start(self, uri, **variables):
        self.assert_answers(self.post(uri, **variables), STARTING, {})

    def refuse(self, outcome, uri, **variables):
        with_data = outcome in (BUSY, NOT_STARTED)
        with self.subTest(uri, **variables):
            self.assert_answers(self.post(uri, **variables), outcome, {} if with_data else None)

    def status(self, direction="download"):
        """(sentence, percent) of GET /download/status or /upload/status."""
        text = self.ask("GET", f"/{direction}/status")
        return re.search(r"<status>([^<]*)</status><progress>(\d+)%</progress>", text).groups()

    def wait_for_status(self, pattern, direction="download"):
        return eventually(lambda: re.fullmatch(pattern, self.status(direction)[0]), f"{direction}: {pattern}")[0]

    def outcome(self, direction="download"):
        """The sentence on a transfer that has ended."""
        return self.wait_for_status(ENDED, direction)

    def download_image(self, url, image="active", **others):
        self.start("/download/image", url=url, img=image, **{"auto": "n", **others})
        return self.outcome()

    def download_config(self, url, cfg=2, **others):
        self.start("/download/config", url=url, cfg=cfg, **{"auto": "n", **(TIMES if cfg == 1 else {}), **others})
        return self.outcome()

    def download_script(self, url, name="a.scr"):
        self.start("/download/script", url=url, scr=name, act="n")
        return self.outcome()

    def upload_config(self, url, cfg, serial=7):
        self.start("/upload/config", url=url, cfg=cfg, sn=serial)
        return self.outcome("upload")

    def configuration(self):
        return self.daemon.lab("show", "running-config")


def completed(content):
    return f"Completed: {len(content)} bytes."


class Images(TransferTest):
    def test_by_every_scheme_with_progress(self):
        for number, scheme in enumerate(SCHEMES):
            with self.subTest(scheme):
                content = os.urandom(300000 + number)
                image = ("active", "backup")[number % 2]
                with self.half_way(scheme, content) as url:
                    self.start("/download/image", url=url, img=image, auto="n")
                    said = self.wait_for_status(rf"Receiving: [1-9]\d* of {len(content)} bytes\.")
                    self.assertIn(int(self.status()[1]), range(1, 100))
                    self.assertLess(int(said.split()[1]), len(content))
                self.assertEqual(self.outcome(), completed(content))
                self.assert_answers(self.logged_in.ask("GET", "/download/status"), GOT,
                                    download_status(completed(content), 100))
                self.assertEqual(self.stored(f"images/{image}"), content)
                self.assert_listed(image, content)

    def assert_listed(self, image, content):
        digest = hashlib.sha256(content).hexdigest()
        self.assertRegex(self.daemon.lab("show", "images"), rf"(?m)^{image} {len(content)} {digest} \S+ \S+$")

    @contextlib.contextmanager
    def half_way(self, scheme, content):
        """The URL of a file of which only the half comes while this lasts."""
        if scheme not in ("http", "https"):
            server = self.servers[scheme]
            server.write("a.img", content)
            with server.holding("a.img"):
                yield server.url("a.img")
            return
        release = threading.Event()

        def talk(connection):
            answer = response("200 OK", content)
            connection.sendall(answer[:len(answer) // 2])
            release.wait()
            connection.sendall(answer[len(answer) // 2:])
        try:
            yield self.crooked(talk, tls=scheme == "https").url()
        finally:
            release.set()

    def test_a_real_web_server(self):
        content = os.urandom(1000000)
        for scheme in ("http", "https"):
            for name in ("a.img", "private/a.img"):
                self.servers[scheme].write(name, content)
                self.assertEqual(self.download_image(self.servers[scheme].url(name)), completed(content), name)
                self.assertEqual(self.stored("images/active"), content)
                os.unlink(self.stored_path("images/active"))

    def test_an_empty_one_is_none(self):
        self.daemon.expect_log(r"empty")
        self.assertRegex(self.download_image(self.answering(response("200 OK")).url()), r"^Failed: \S.*\.$")
        self.assertIsNone(self.stored("images/active"))

    def test_a_size_that_is_not_told(self):
        server = self.answering(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + b"x" * 5000)
        self.assertEqual(self.download_image(server.url()), "Completed: 5000 bytes.")
        server = self.answering(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                b"3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n")
        self.assertEqual(self.download_image(server.url()), "Completed: 5 bytes.")
        self.assertEqual(self.stored("images/active"), b"abcde")


class Configurations(TransferTest):
    SCHEMES = ("tftp", "http", "scp")

    def test_download(self):
        text = b"vlan 10\nvlan 10 name \"web\"\n! a comment\n"
        for cfg, name, scheme in ((1, "startup-config", "scp"), (2, "backup-config", "tftp")):
            self.servers[scheme].write("c.txt", text)
            self.assertEqual(self.download_config(self.servers[scheme].url("c.txt"), cfg), completed(text))
            self.assertEqual(self.stored(name), text)
        self.assertEqual(self.configuration(), "")  # nothing of it runs
        self.assertIn("<cfg_modified>yes<", self.ask("GET", "/download/startupCfgInfo"))
        self.restart()
        self.assertEqual((self.stored("startup-config"), self.configuration()), (text, ""))
        self.ask("POST", "/system/reload", "value=1")
        eventually(lambda: self.configuration() == "vlan 10\nvlan 10 name web\n", "the new one runs")

    def test_download_with_automatic_reload(self):
        self.servers["http"].write("c.txt", b"vlan 10\n")
        self.assertEqual(self.download_config(self.servers["http"].url("c.txt"), 1, auto="y"), "Completed: 8 bytes.")
        eventually(lambda: self.configuration() == "vlan 10\n", "the new one runs")
        self.assert_answers(self.logged_in.ask("GET", "/download/startupCfgInfo"), GOT,
                            startup_info(TIMES["cfgtime"].split()[0], TIMES["updatetime"], "no"))

    def test_a_failed_download_reloads_nothing(self):
        self.ask("POST", "/vlans/10")
        url = self.servers["http"].url("nothing")
        self.assertRegex(self.download_config(url, 1, auto="y"), "^Failed")
        self.assertRegex(self.download_image(url, auto="y"), "^Failed")
        self.assertEqual(self.vlan_ids(self.logged_in), [1, 10])

    def test_one_that_does_not_apply_is_refused_whole(self):
        self.daemon.expect_log(r"line 2|this is no text")
        good, bad = b"vlan 10\n", b"vlan 20\nvlan 9999\n"
        self.servers["http"].write("good", good)
        self.servers["http"].write("bad", bad)
        for cfg, name in ((1, "startup-config"), (2, "backup-config")):
            self.download_config(self.servers["http"].url("good"), cfg)
            self.assertRegex(self.download_config(self.servers["http"].url("bad"), cfg), r"^Failed: .*line 2")
            self.assertEqual(self.stored(name), good)
        for content in (b"\0", b"vlan 10\0\n", b"\xff\xfe", b"no such line\n", os.urandom(1000)):
            self.daemon.expect_log(r"line 1")
            self.servers["http"].write("bad", content)
            self.assertRegex(self.download_config(self.servers["http"].url("bad")), "^Failed: ")
            self.assertEqual(self.stored("backup-config"), good)

    def test_upload(self):
        self.ask("POST", "/vlans/10")
        self.daemon.lab("save")
        self.ask("POST", "/vlans/20")
        self.servers["http"].write("b", b"vlan 30\n")
        self.download_config(self.servers["http"].url("b"))
        self.servers["http"].write("s", b"vlan 40\n")
        self.download_script(self.servers["http"].url("s"), "forty.scr")
        expected = {1: b"vlan 10\n", 2: b"vlan 30\n", 3: b"vlan 10,20\n"}
        for cfg, content in expected.items():
            for scheme, server in self.servers.items():
                name = f"{cfg}-{scheme}"
                if scheme == "tftp":
                    server.write(name, b"")  # many TFTP servers take no new files
                self.assertEqual(self.upload_config(server.url(name), cfg, cfg), completed(content))
                self.assert_answers(self.logged_in.ask("GET", "/upload/status"), GOT,
                                    upload_status(completed(content), 100, cfg))
                self.assertEqual(server.read(name), content)
        self.upload_config(self.servers["http"].url("all.tar"), 4)
        with tarfile.open(fileobj=io.BytesIO(self.servers["http"].read("all.tar"))) as archive:
            found = {member.name: archive.extractfile(member).read() for member in archive if member.isfile()}
        self.assertEqual(found, {"startup-config": expected[1], "backup-config": expected[2],
                                 "running-config": expected[3], "scripts/forty.scr": b"vlan 40\n"})

    def test_an_answer_that_ends_in_its_head_is_no_empty_file(self):
        self.servers["http"].write("good", b"vlan 10\n")
        self.download_config(self.servers["http"].url("good"))
        for answer in (b"HTTP/1.1 200 OK\r\n", b"HTTP/1.1 200 OK\r\nContent-Le",
                       b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n"):
            self.assertRegex(self.download_config(self.answering(answer).url()), "^Failed: ")
            self.assertEqual(self.stored("backup-config"), b"vlan 10\n")
        self.assertEqual(self.download_config(self.answering(response("200 OK")).url()), "Completed: 0 bytes.")
        self.assertEqual(self.stored("backup-config"), b"")

    def test_there_may_be_nothing_to_upload(self):
        self.daemon.expect_log(r"cannot be started: ")
        url = self.servers["http"].url("x")
        for cfg in (1, 2):
            self.refuse(NOT_STARTED, "/upload/config", url=url, cfg=cfg, sn=1)
        self.refuse(NOT_STARTED, "/upload/script", url=url, scr="a.scr")
        self.assertEqual(self.upload_config(url, 3), "Completed: 0 bytes.")  # factory state is an empty text
        self.assertEqual(self.servers["http"].read("x"), b"")


class Scripts(TransferTest):
    SCHEMES = ("ftp", "http", "sftp", "scp")

    def listed(self):
        return re.findall("<filename>([^<]*)<", self.ask("GET", "/script/list"))

    def script(self, method, uri, name, outcome, data=None):
        self.assert_answers(self.logged_in.ask(method, uri, f"scr={name}"), outcome, data)

    def test_a_script_from_its_coming_to_its_going(self):
        text = b"vlan 10\nhostname leaf1\n"
        for scheme, server in self.servers.items():
            server.write("s", text)
            self.assertEqual(self.download_script(server.url("s"), f"{scheme}.scr"), completed(text))
        names = sorted(f"{scheme}.scr" for scheme in self.servers)
        self.assert_answers(self.logged_in.ask("GET", "/script/list"), LISTED, scripts(*names))
        self.script("POST", "/script/apply", "scp.scr", (0, "Apply script successfully."), {})
        self.assertEqual(self.configuration(), "hostname leaf1\nvlan 10\n")
        for scheme, server in self.servers.items():
            self.start("/upload/script", url=server.url("back"), scr="ftp.scr")
            self.assertEqual(self.outcome("upload"), completed(text))
            self.assertEqual(server.read("back"), text)
        self.restart()
        self.assertEqual(self.listed(), names)
        for name in names:
            self.script("DELETE", "/script", name, (0, "Delete the script file successfully."), {})
        self.assert_answers(self.logged_in.ask("GET", "/script/list"), LISTED, scripts())
        self.script("POST", "/script/apply", "scp.scr", REFUSED)

    def test_applied_at_once(self):
        server = self.servers["http"]
        server.write("good", b"vlan 10\nno vlan 10\nvlan 20\n")
        reply = self.post("/download/script", url=server.url("good"), scr="a.scr", act="y")
        self.assert_answers(reply, APPLIED, {})
        self.assertEqual(self.configuration(), "vlan 20\n")
        self.refuse(NOT_STARTED, "/download/script", url=server.url("nothing"), scr="b.scr", act="y")
        self.assertEqual(self.listed(), ["a.scr"])

    def test_what_does_not_apply_changes_nothing(self):
        """A script is stored when each line is one of the language, and applied when all can be."""
        self.daemon.expect_log(r"line 3")
        server = self.servers["http"]
        server.write("unknown", b"vlan 10\n\nnonsense\n")
        server.write("impossible", b"vlan 10\n\nvlan 30 routing interface 226\n")
        self.refuse(NOT_STARTED, "/download/script", url=server.url("unknown"), scr="a.scr", act="y")
        self.assertEqual(self.listed(), [])
        self.refuse(FAILED, "/download/script", url=server.url("impossible"), scr="a.scr", act="y")
        self.assertEqual(self.listed(), ["a.scr"])
        self.script("POST", "/script/apply", "a.scr", FAILED)
        self.assertEqual(self.configuration(), "")
        lines = [text for _, _, text in self.daemon.log_lines() if "line 3" in text]
        self.assertGreaterEqual(len(lines), 3)

    def test_there_is_room_for_so_many(self):
        self.limit("scripts", 2)
        server = self.servers["http"]
        server.write("s", b"vlan 10\n")
        for name in ("a.scr", "b.scr", "b.scr"):
            self.assertEqual(self.download_script(server.url("s"), name), "Completed: 8 bytes.")
        self.refuse(REFUSED, "/download/script", url=server.url("s"), scr="c.scr", act="n")
        self.assertEqual(self.listed(), ["a.scr", "b.scr"])

    def test_names(self):
        server = self.servers["http"]
        server.write("s", b"vlan 10\n")
        longest = "x" * 92 + ".scr"
        self.assertEqual(self.download_script(server.url("s"), longest), "Completed: 8 bytes.")
        for name in ("../a.scr", "a/b.scr", "/a.scr", "..", ".a.scr", "a.txt", "a b.scr", "a\nb.scr", "x" + longest,
                     "ä.scr", "active", "startup-config", "a.scr/", "a.SCR"):
            if name not in ("active", "startup-config"):
                self.refuse(REFUSED, "/download/script", url=server.url("s"), scr=name, act="n")
            self.refuse(REFUSED, "/upload/script", url=server.url("back"), scr=name) \
                if name not in ("startup-config",) else None
        self.assertEqual(self.listed(), [longest])
        self.assertEqual(sorted(os.listdir(self.stored_path("scripts"))), [longest])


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
            for text, outcome in (("", unknown), (other, unknown), (right.replace(f"{port}", f"{port + 1}"), unknown),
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
                self.assert_fails(self.servers[scheme].url("nothing"), r"the server has no such file( \(\d+\))?")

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
            self.assert_fails(self.answering(answer).url(), r"the (connection ended before the file did|server .*)")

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
        for location in ("file:///etc/passwd", "gopher://127.0.0.1/", "ldap://127.0.0.1/", "dict://127.0.0.1/x"):
            self.assert_fails(self.answering(response("302 Found", b"", f"Location: {location}")).url(), r"\S.*")
        clear = self.answering(response("200 OK", b"in clear text"))
        secure = self.answering(response("302 Found", b"", f"Location: {clear.url()}"), tls=True)
        self.assert_fails(secure.url(), r"\S.*")
        self.assertEqual(clear.requests, [])
        circle = self.crooked(lambda connection: connection.sendall(
            response("302 Found", b"", f"Location: {circle.url()}")))
        self.assert_fails(circle.url(), "the server redirects too often")

    def test_credentials_do_not_go_to_another_host(self):
        other = self.answering(response("200 OK", self.OLD))
        first = self.answering(response("302 Found", b"", f"Location: {other.url().replace('127.0.0.1', 'localhost')}"))
        self.download_image(first.url(who=f"{servers.quoted(servers.USER)}:{servers.quoted(servers.PASSWORD)}@"))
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
        self.assert_fails(self.answering(response("200 OK", b"x" * 100000)).url(), "the switch cannot store the file.*")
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
            for url in (server.url("a.img"), server.url("nothing"), server.url("a.img", password="wr0ng/w0rd")):
                self.download_image(url)
                self.upload_config(url.replace("a.img", "b.txt"), 3)
                form = {"url": url, "img": "active", "auto": "n"}
                reply = self.logged_in.ask("POST", "/download/image", urllib.parse.urlencode(form))
                self.assert_answers(reply, STARTING, {})
                self.outcome()
            self.assertIn(f":{server.port}/a.img", self.everything_said())
        self.assert_not_said(servers.PASSWORD, "wr0ng/w0rd", servers.USER)

    def test_urls_that_are_refused(self):
        for url in ("gopher://someone:s3cr3t-w0rd@127.0.0.1/", "http://someone:s3cr3t-w0rd@[::1",
                    "http://someone:s3cr3t-w0rd@a-name.invalid/x"):
            for ask in (lambda form: self.post("/download/image", **form),
                        lambda form: self.logged_in.ask("POST", "/download/image", urllib.parse.urlencode(form))):
                if ask({"url": url, "img": "active", "auto": "n"}).code() == 0:
                    self.outcome()
        self.assert_not_said("s3cr3t-w0rd")


if __name__ == "__main__":
    harness.main()
