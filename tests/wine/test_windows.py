"""The program's windows under Wine, read back from the real controls.

Each test drives ORDOVAN.EXE into a state where a window stays on screen,
reads the windows with tool_dumpwin (class, text, place, state, list items),
compares them with the layout figures, and saves a screenshot into
build/screenshots/ for a person to look at. Every test runs at 96 dots per
inch (15 twips per pixel) and at 144 (10 twips per pixel), where the
program, DPI aware by its manifest, lays its windows out in larger pixels.
"""
import json
import subprocess
import tempfile
import unittest

from winebench import FIXTURES, PROGRAM, WINE, WineTestCase, limit, top_windows, wait_for

SYS = "C:\\windows\\system32"
INSTALL = PROGRAM + "\\INSTALL"
SHARED = "C:\\PROD\\KOZOS"
SCREEN_W, SCREEN_H = 1024, 768

# Control ids: 100 + the control's place in the program's list.
FRA_MUTAT, LST_VERZIO, FRA_MUVELETEK, LST_MUVELETEK, FRA_HIBAK, LST_HIBAK = range(100, 106)
PROGRESS, CMD_KILEPES, FRM_KERET, LBL_UZENET, CMD_KILEPES_RESTART = range(106, 111)

WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0xC00000, 0x80000, 0x40000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_POPUP = 0x20000, 0x10000, 0x80000000
WS_EX_TOOLWINDOW = 0x80
BS_DEFPUSHBUTTON = 1
LBS_USETABSTOPS, LBS_NOINTEGRALHEIGHT = 0x80, 0x100

# The check window's layout in twips (left, top, width, height) by dots per
# inch; lists are placed in their frames. The margins are whole pixels: 6 px
# is 90 twips at 96 dots per inch, 60 at 144.
FRAMES_VERBOSE = {
    96: {FRA_MUTAT: (90, 90, 1826, 4026), FRA_MUVELETEK: (2006, 90, 5478, 1968),
         FRA_HIBAK: (2006, 2148, 5478, 1968)},
    144: {FRA_MUTAT: (60, 60, 1848, 4116), FRA_MUVELETEK: (1968, 60, 5544, 2028),
          FRA_HIBAK: (1968, 2148, 5544, 2028)},
}
LAYOUTS = {
    96: {
        "visible": {**FRAMES_VERBOSE[96], CMD_KILEPES: (90, 4206, 7394, 444)},
        "full": {**FRAMES_VERBOSE[96], CMD_KILEPES: (2006, 4206, 5478, 444),
                 PROGRESS: (180, 4206, 1646, 444)},
        "hidden": {FRA_HIBAK: (90, 90, 7392, 4026), CMD_KILEPES: (90, 4206, 7392, 444)},
    },
    144: {
        "visible": {**FRAMES_VERBOSE[144], CMD_KILEPES: (60, 4236, 7452, 444)},
        "full": {**FRAMES_VERBOSE[144], CMD_KILEPES: (1968, 4236, 5544, 444),
                 PROGRESS: (120, 4236, 1728, 444)},
        "hidden": {FRA_HIBAK: (60, 60, 7452, 4116), CMD_KILEPES: (60, 4236, 7452, 444)},
    },
}
LIST_OF = {FRA_MUTAT: LST_VERZIO, FRA_MUVELETEK: LST_MUVELETEK, FRA_HIBAK: LST_HIBAK}


def differing_pixels(a, b):
    """How many pixels of two screenshots differ (ImageMagick compare)."""
    r = subprocess.run(["compare", "-metric", "AE", str(a), str(b), "null:"],
                       capture_output=True, text=True)
    return int(float(r.stderr.split()[0]))


def place(win):
    return (win["x"], win["y"], win["w"], win["h"])


def find_control(win, ident):
    for c in win["children"]:
        if c["id"] == ident:
            return c
        found = find_control(c, ident)
        if found:
            return found
    return None


def child(win, ident):
    found = find_control(win, ident)
    if found is None:
        raise AssertionError(f"no control {ident} in {win['class']}")
    return found


def top(windows, cls):
    hits = [w for w in windows if w["class"] == cls]
    return hits[0] if hits else None


class WindowsUnderWine(WineTestCase):
    DPI = 96
    # The splash: 425 x 300 picture and the 285 twips banner (19 pixels at
    # 96 dots per inch, 28 at 144), 50 pixels above the centre.
    SPLASH = {96: (299, 174, 425, 319), 144: (299, 170, 425, 328)}

    def setUp(self):
        super().setUp()
        self.twips = 1440 // self.DPI
        if self.DPI != 96:
            self.m.regedit('[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n'
                           '"LogPixels"=dword:%08x\n' % self.DPI)

    def px(self, twips):
        return round(twips / self.twips)

    def pixels(self, rect):
        """A twips rectangle in pixels, edges converted as the program does."""
        l, t, w, h = rect
        px = self.px
        return (px(l), px(t), px(l + w) - px(l), px(t + h) - px(t))

    def screenshot(self, name):
        return self.x.screenshot(name if self.DPI == 96 else f"{name}_{self.DPI}dpi")

    # ---- driving the program
    # Output goes to a file, never a pipe: a Wine service that the tool
    # happens to start inherits its handles and would keep a pipe open.
    def dump(self, *args):
        with tempfile.TemporaryFile() as out:
            subprocess.run([WINE, self.m.tools + "\\tool_dumpwin.exe", "dump", *args],
                           env=self.m.env, stdout=out, stderr=subprocess.DEVNULL, timeout=120)
            out.seek(0)
            return json.loads(out.read().decode("utf-8"))

    def tool(self, *args):
        return subprocess.run([WINE, self.m.tools + "\\tool_dumpwin.exe", *args],
                              env=self.m.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=120).returncode

    def exit_enabled(self):
        """The windows once the check window is shown with its exit button enabled."""
        windows = self.dump()
        check = top(windows, "ORDOVAN_frmVerzio")
        if check and check["visible"] and child(check, CMD_KILEPES)["enabled"]:
            return windows
        return None

    def lay_components(self, big=0):
        """A product whose second run copies two files again, registers a
        COM server and fails to register another: entries in all three
        lists, and an error that keeps the check window open."""
        lst = ["COMSRV.DLL,$(WinSysPath),$(DLLSelfRegister),,1,1.0.0.0,A",
               "COMFAIL.DLL,$(WinSysPath),$(DLLSelfRegister),,1,1.0.0.0,A",
               "TŰZFAL.TXT,$(Shared),,,10,,A"]
        files = {INSTALL + "\\COMSRV.DLL": FIXTURES / "comsrv.dll",
                 INSTALL + "\\COMFAIL.DLL": FIXTURES / "comfail.dll",
                 INSTALL + "\\TŰZFAL.TXT": FIXTURES / "readme.txt"}
        if big:
            lst.append("NAGY.DAT,$(Shared),,,10,,A")
            files[INSTALL + "\\NAGY.DAT"] = b"ORDOVAN." * (big // 8)
        self.m.lay_product(install_lst=lst, files=files)
        self.m.run_ordovan()  # the first run settles the marker list
        for p in (SYS + "\\COMSRV.DLL", SYS + "\\COMFAIL.DLL", SHARED + "\\TŰZFAL.TXT"):
            f = self.m.find(p)
            if f:
                f.unlink()

    def hold_the_byte_check_at_half(self, big):
        """lay_components with a stored copy of `big` bytes whose byte check
        waits in its read of the second half until released: the run stands
        there however fast or loaded the machine is."""
        self.lay_components(big=big)
        return self.hold_reads(INSTALL + "\\NAGY.DAT", big // 2)

    def run_until_open(self, *switches, extra=None):
        """Runs the program until its check window waits for the exit button;
        returns the windows seen then. The button is pressed at the end."""
        seen = {}

        def during(proc):
            if extra:
                extra(seen)
            seen["windows"] = wait_for(self.exit_enabled, 120, 0.5)
            if seen["windows"]:
                # The picture without the message box that the watcher closes.
                wait_for(lambda: not any(c == "#32770" for c, _ in top_windows(self.m)), 30)
                # What the box uncovered, painted before the picture is taken.
                self.tool("update", "ORDOVAN_frmVerzio")
                seen["shot"] = self.screenshot("check_" + (seen.get("name") or "run"))
                if "after" in seen:
                    seen["after"]()
            self.tool("click", "ORDOVAN_frmVerzio")

        seen["name"] = {(): "hidden", ("V",): "visible", ("H",): "full"}.get(switches, "run")
        r = self.m.run_ordovan(*switches, while_running=during)
        self.assertIsNotNone(seen.get("windows"), "the check window never waited for its button")
        self.assertIn(("ORDOVAN", "Hiba történt a komponensek ellenörzése során."), r.message_boxes)
        return seen["windows"], r

    # ---- checks
    def assert_check_window(self, windows, mode, caption):
        check = top(windows, "ORDOVAN_frmVerzio")
        self.assertEqual(check["text"], caption)
        # 505 x 316 at 96 dots per inch, 757 x 474 at 144.
        self.assertEqual((check["cw"], check["ch"]), (self.px(7572), self.px(4740)))
        self.assertEqual(check["x"], (SCREEN_W - check["w"]) // 2)
        self.assertEqual(check["y"], (SCREEN_H - check["h"]) // 2)
        style = check["style"] & 0xFFFFFFFF
        self.assertEqual(style & WS_CAPTION, WS_CAPTION)
        for bit in (WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX):
            self.assertEqual(style & bit, 0, hex(bit))

        layout = LAYOUTS[self.DPI][mode]
        for frame, list_id in LIST_OF.items():
            f = child(check, frame)
            shown = frame in layout
            self.assertEqual(f["visible"], shown, frame)
            if not shown:
                continue
            self.assertEqual(place(f), self.pixels(layout[frame]), frame)
            l = child(check, list_id)
            w, h = layout[frame][2], layout[frame][3]
            # 6 pixels in and 6 clear at the bottom; 375 twips below the
            # frame's top (25 pixels at 96 dots per inch, 37.5 at 144) keep
            # the frame's caption clear.
            t = self.twips
            self.assertEqual(place(l), self.pixels((6 * t, 375, w - 12 * t, h - 375 - 6 * t)),
                             list_id)
            self.assertEqual(l["style"] & (LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT),
                             LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT)
        self.assertEqual(child(check, FRA_MUTAT)["text"], " Ellenőrzés ")
        self.assertEqual(child(check, FRA_MUVELETEK)["text"], " Telepítés / regisztráció ")
        self.assertEqual(child(check, FRA_HIBAK)["text"], " Hibák ")

        cmd = child(check, CMD_KILEPES)
        self.assertEqual(cmd["text"], "&Kilépés")
        self.assertEqual(place(cmd), self.pixels(layout[CMD_KILEPES]))
        self.assertEqual(cmd["h"], {96: 30, 144: 44}[self.DPI])  # 444 twips
        self.assertEqual(cmd["style"] & 0xF, BS_DEFPUSHBUTTON)
        bar = child(check, PROGRESS)
        self.assertEqual(bar["visible"], PROGRESS in layout)
        if PROGRESS in layout:
            self.assertEqual(place(bar), self.pixels(layout[PROGRESS]))
        return check

    def assert_entries(self, lst):
        self.assertTrue(lst["items"], lst)
        for item in lst["items"]:
            self.assertTrue(item.startswith(" ") and not item.startswith("  "), item)
        self.assertEqual(lst["selected"], len(lst["items"]) - 1)  # the newest is selected

    # ---- tests
    def test_visible_run(self):
        self.lay_components()
        windows, _ = self.run_until_open("V")
        check = self.assert_check_window(windows, "visible", "Verzió ellenőrzés")
        verzio = child(check, LST_VERZIO)
        muveletek = child(check, LST_MUVELETEK)
        hibak = child(check, LST_HIBAK)
        for lst in (verzio, muveletek, hibak):
            self.assert_entries(lst)
        self.assertIn(" TŰZFAL.TXT", verzio["items"])
        self.assertIn(" TŰZFAL.TXT\tMásolás rendben", muveletek["items"])
        self.assertIn(" COMSRV.DLL\tDLL Self OK", muveletek["items"])
        self.assertIn(" COMFAIL.DLL\tDLL Self Hiba", hibak["items"])

    def test_full_check_with_the_progress_bar(self):
        big = 16 * 1024 * 1024
        # The bar stands at the half the test chose.
        held = self.hold_the_byte_check_at_half(big)
        partial = {}

        def at_half(seen):
            if not held.held.wait(limit(120)):
                return
            partial["at"] = held.position

            def bar_text():
                check = top(self.dump(), "ORDOVAN_frmVerzio")
                bar = check and find_control(check, PROGRESS)
                return bar and bar["visible"] and bar["text"]
            partial["progress"] = wait_for(lambda: bar_text() == "50 %" and "50 %", 30) or bar_text()
            partial["shot"] = self.screenshot("progress_partial")
            held.release()

            def repainted():
                # The bar was painted in parts as it moved; painted whole
                # once more, the window must look exactly the same.
                self.tool("repaint", "ORDOVAN_frmVerzio")
                partial["painted"] = seen["shot"]
                partial["repainted"] = self.screenshot("check_full_repainted")
            seen["after"] = repainted

        windows, _ = self.run_until_open("H", extra=at_half)
        self.assertEqual(partial.get("at"), big // 2, "the byte check never read the stored copy's second half")
        # Half the bytes compared: the bar shows it while the check waits.
        self.assertEqual(partial["progress"], "50 %")
        check = self.assert_check_window(windows, "full", "Verzió ellenőrzés (teljes körű)")
        # Only the byte check fills the check list.
        self.assertEqual(child(check, LST_VERZIO)["items"][-1], " NAGY.DAT")
        self.assertNotIn(" TŰZFAL.TXT", child(check, LST_VERZIO)["items"])
        self.assertIn(" COMFAIL.DLL\tDLL Self Hiba", child(check, LST_HIBAK)["items"])
        self.assertEqual(child(check, PROGRESS)["text"], "100 %")

        self.assertEqual(differing_pixels(partial["painted"], partial["repainted"]), 0,
                         "the bar painted in parts differs from the bar painted whole")

    def test_a_window_thread_told_to_quit_leaves_the_run_going(self):
        # Another program posts WM_QUIT to the check window's thread in the
        # middle of a full check: the windows go, and the run carries on to
        # its end without them instead of waiting for them forever.
        held = self.hold_the_byte_check_at_half(4 * 1024 * 1024)
        quit = {}

        def during(proc):
            if not held.held.wait(limit(120)):
                return
            quit["posted"] = self.tool("quit", "ORDOVAN_frmVerzio")
            quit["gone"] = wait_for(lambda: top(self.dump(), "ORDOVAN_frmVerzio") is None, 30)
            held.release()

        self.m.run_ordovan("H", while_running=during, press_exit=True, timeout=limit(120))
        self.assertEqual(quit.get("posted"), 0, "the check window was never found")
        self.assertTrue(quit["gone"], "the window thread did not end on WM_QUIT")
        # The run ended by itself (run_ordovan returned within the limit)
        # and kept the repairs it made before the held file.
        self.assertIsNotNone(self.m.find(SHARED + "\\TŰZFAL.TXT"))
        self.assertIsNotNone(self.m.find(SYS + "\\COMSRV.DLL"))

    def test_hidden_run_and_splash(self):
        self.lay_components()
        shots = {}

        def splash_alone(seen):
            def after():
                self.tool("hide", "ORDOVAN_frmVerzio")
                shots["splash"] = self.screenshot("splash")
            seen["after"] = after

        windows, _ = self.run_until_open(extra=splash_alone)
        check = self.assert_check_window(windows, "hidden", "Verzió ellenőrzés")
        self.assert_entries(child(check, LST_HIBAK))
        self.assertIn(" COMFAIL.DLL\tDLL Self Hiba", child(check, LST_HIBAK)["items"])

        splash = top(windows, "ORDOVAN_frmStart")
        self.assertIsNotNone(splash, "no splash in a run without switches")
        self.assertTrue(splash["visible"])
        self.assertTrue(splash["style"] & 0xFFFFFFFF & WS_POPUP)
        self.assertEqual(splash["style"] & WS_CAPTION, 0)
        self.assertTrue(splash["exstyle"] & WS_EX_TOOLWINDOW)  # no taskbar button
        self.assertEqual(place(splash), self.SPLASH[self.DPI])
        banner = splash["children"][0]
        self.assertEqual(banner["class"], "Static")
        self.assertEqual(place(banner), (0, 300, 425, self.SPLASH[self.DPI][3] - 300))
        self.assertEqual(banner["text"], "  A program ellenőrzése folyik, türelmét kérem...")
        self.assertIn("splash", shots)

    def test_information_box_of_a_run_without_error(self):
        # A visible run of an unchanged installation that reported no error
        # ends with the information box in front of the check window.
        self.m.lay_product(install_lst=["TŰZFAL.TXT,$(Shared),,,10,,A"],
                           files={INSTALL + "\\TŰZFAL.TXT": FIXTURES / "readme.txt"})
        self.m.run_ordovan()  # the first run settles the marker list
        starts = len(self.m.started(1))
        seen = {}

        def during(proc):
            def box():
                data = self.m.read("C:\\watch.txt") or b""
                return [l for l in data.decode("utf-8").splitlines() if l.startswith("MSGBOX")]
            lines = wait_for(box, 120, 0.1)
            if lines:
                self.tool("update", "#32770")  # painted before the picture
                seen["shot"] = self.screenshot("information_box")
                seen["icon"] = [int(v) for v in lines[0].split("\t")[3].split(",")]

        r = self.m.run_ordovan("V", hold=4, while_running=during)
        self.assertEqual(r.message_boxes, [("ORDOVAN", "A komponensek ellenőrzése hibátlanul lezajlott.")])
        self.assertEqual(r.code, 0)
        self.assertEqual(len(self.m.started()), starts)  # nothing started
        # The information icon (blue), not the error icon (red).
        x, y, w, h = seen["icon"]
        mean = subprocess.run(["convert", str(seen["shot"]), "-crop", f"{w}x{h}+{x}+{y}",
                               "-format", "%[fx:mean.r] %[fx:mean.b]", "info:"],
                              capture_output=True, text=True, check=True).stdout.split()
        red, blue = float(mean[0]), float(mean[1])
        self.assertGreater(blue, red + 0.1, mean)

    def test_restart_window(self):
        self.m.lay_product(
            install_lst=["BUSY.DLL,$(WinSysPath),,,1000,2.0.0.0,A"],
            files={SYS + "\\BUSY.DLL": FIXTURES / "ver_1_0_0_0.dll",
                   INSTALL + "\\BUSY.DLL": FIXTURES / "ver_2_0_0_0.dll"})
        stop = "C:\\hold.stop"
        holder = self.m.start(self.m.tools + "\\holddll.exe", SYS + "\\BUSY.DLL", stop)
        self.addCleanup(lambda: holder.poll() is None and holder.kill())
        self.assertTrue(wait_for(lambda: self.m.exists(stop + ".ready"), 60), "holder did not start")
        seen = {}

        def during(proc):
            def shown():
                windows = self.dump()
                w = top(windows, "ORDOVAN_frmReStart")
                return windows if w and w["visible"] else None
            seen["windows"] = wait_for(shown, 120, 0.5)
            if seen["windows"]:
                self.screenshot("restart")
            self.tool("click", "ORDOVAN_frmReStart")

        r = self.m.run_ordovan("V", while_running=during)
        self.m.write(stop, "stop")
        holder.wait(limit(60))
        self.assertIsNotNone(seen.get("windows"), "the restart window was never shown")
        self.assertEqual(r.code, 100)  # its button ends the program with 100

        restart = top(seen["windows"], "ORDOVAN_frmReStart")
        self.assertEqual(restart["text"], "Üzenet")
        self.assertEqual((restart["cw"], restart["ch"]), (self.px(5304), self.px(3972)))
        self.assertEqual(restart["x"], (SCREEN_W - restart["w"]) // 2)
        self.assertEqual(restart["style"] & WS_SYSMENU, 0)
        frame = child(restart, FRM_KERET)
        t = self.twips
        self.assertEqual(place(frame), self.pixels((6 * t, 6 * t, 5304 - 12 * t, 3972 - 18 * t - 444)))
        label = child(restart, LBL_UZENET)
        self.assertEqual(place(label), (frame["x"] + 6, frame["y"] + 12, frame["w"] - 12,
                                        frame["h"] - 24))
        self.assertTrue(label["text"].startswith("A program frissebb rendszerfájlokat telepít, amihez "))
        self.assertTrue(label["text"].endswith("újra kell indítania."), label["text"])
        button = child(restart, CMD_KILEPES_RESTART)
        self.assertEqual(button["text"], "&Kilépés")
        self.assertEqual(place(button), self.pixels((6 * t, 3972 - 6 * t - 444, 5304 - 12 * t, 444)))
        # As high as the check window's exit button.
        check = top(seen["windows"], "ORDOVAN_frmVerzio")
        self.assertEqual(button["h"], child(check, CMD_KILEPES)["h"])



class WindowsUnderWineAt144Dpi(WindowsUnderWine):
    DPI = 144


class WindowsPortTraces(WineTestCase):
    def test_failures_the_windows_port_goes_on_past_are_traced(self):
        # windowstrace makes the port twice: only the second registration of
        # each window class fails, and the program that carries no icon
        # fails to load it each time.
        r = self.m.run(self.m.tools + "\\windowstrace.exe", timeout=60, traces=True)
        self.assertEqual(r.code, 0)
        for window in ("check window", "restart window", "splash", "progress control"):
            self.assertEqual(r.traces.count(f"ORDOVAN: RegisterClassExW {window} failed "
                                            "(error 1410) (ignored)"), 1, r.traces)
        icon = [t for t in r.traces if t.startswith("ORDOVAN: LoadImageW program icon failed ")]
        self.assertEqual(len(icon), 4, r.traces)


if __name__ == "__main__":
    unittest.main()
