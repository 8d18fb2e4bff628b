# Two commands do all the set-up on a fresh Debian machine:
#   make run   installs what the build needs, builds what the installation and
#              the example need (no tests, no benchmarks), installs and runs the
#              example, and names what it left in build/example/
#   make test  installs what is missing, the tests' and benchmarks' peers among
#              it, builds everything, runs every test and counts them
# SANITIZE=1 (AddressSanitizer and UBSan) or SANITIZE=thread select a sanitizer build.
#   make fuzz  installs clang and libFuzzer, builds the fuzz targets and runs
#              each for FUZZ_SECONDS (default 60); FUZZ_RUNS, FUZZ_WORKERS and
#              FUZZ_JOBS pass to scripts/run-fuzzers

JOBS    ?= $(shell nproc)
SANITIZE ?=
ifeq ($(SANITIZE),)
  BUILD ?= build
  SANITIZER :=
else ifeq ($(SANITIZE),thread)
  BUILD ?= build-tsan
  SANITIZER := thread
  # The tests that run threads: the cube subsystem (its write-behind and
  # read-ahead threads, the cube data thread and the cube manager), the
  # processing drivers (threaded runs on the global pool among them), first
  # uses of process-wide state from several threads, concurrent kernel loads,
  # cameras made on several threads at once, adaptive matchers made from
  # their default definition on two threads, serial numbers composed on
  # several threads, the threaded overlap search, the checks that the
  # suppressions still let a race in a slot through, the cube viewport
  # with its buffers on the cube data thread, the first edit of a cube while
  # its viewport loads, networks used under the lock of another thread, a
  # network's image graph whose owed joins readers on several threads
  # complete at once, two bundle adjustments formed on two threads, one
  # keyword format written on several threads, the network editor's
  # background compositions, rebuilds, filter passes and sorts, the
  # project's pool tasks and work orders (readers, imports, exports, saves),
  # the footprint scene and its views with the project's image reader, the
  # viewer's socket thread and the point editor.
  # The web view's tests (in the test program and in the installed viewer)
  # start no thread of Tavi's: Qt WebKit's D-Bus and network-bearer threads
  # hand bytes to the main thread inside Qt alone.
  TESTS_EXCLUDE ?= ^gui_viewer[.](QTaviApplicationTest[.]AnHttpLinkOpensOneTopLevelWebView|InstalledCubescope[.]AnHttpLinkOpensInTheWayTheInstallationWasBuilt)$$
  TESTS ?= ^(foundation[.](Preference|NaifStatus)|naif[.]KernelPool|camera[.]CameraCreationThreads|cube[.]|process[.]|control[.]SerialNumberThreads|matching[.]GruenThreads|footprint[.]ImageOverlapSet|sanitizers[.]|gui_viewer[.]|gui_tools[.]EditWindow[.]TheFirstEditWhileTheViewportLoads|control[.]ControlNet[.]|control[.]ControlNetGraph[.]ReadersArrivingTogether|bundle[.]Solve[.]TwoAdjustmentsOnTwoThreads|pvl[.]PvlWriter[.]OneFormatWritesOnSeveralThreadsAtOnce|gui_pointgrid[.]|gui_project[.]|gui_mosaic[.]|gui_advanced[.]SocketThread|gui_ptedit[.])
else
  BUILD ?= build-asan
  SANITIZER := address
endif
# ctest lists each executable's cases before it runs them, outside the
# tests' own environment: the listing needs the suppressions too, or a GUI
# executable's leaks inside Qt fail the run before any case starts. No table
# of the suppressions used is printed: it would follow a program's last line.
ifeq ($(SANITIZER),address)
  TEST_ENV := LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:fast_unwind_on_malloc=0:print_suppressions=0
else ifeq ($(SANITIZER),thread)
  TEST_ENV := TSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/tsan.supp:history_size=7:ignore_noninstrumented_modules=1
else
  TEST_ENV :=
endif
PREFIX  ?= $(CURDIR)/$(BUILD)/install
# The tests and benchmarks are built unless a target says otherwise (run);
# their peers are installed only when they are built.
WITH_TESTS ?= ON
# The makes that cmake --build starts print no "Entering directory" lines.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build install run test fuzz clean

all: build

deps:
	@scripts/install-deps $(if $(filter ON,$(WITH_TESTS)),--tests)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DTAVI_SANITIZE=$(SANITIZER) -DTAVI_BUILD_TESTS=$(WITH_TESTS) > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

install: build
	@cmake --install $(BUILD) > /dev/null

# The example runs in $(BUILD)/example, where its kernels, image, cubes, map
# products and session log (print.prt) land; the camera and projection
# plug-ins come from the installation. The build leaves out the tests and
# the benchmarks; a later make test configures them back in and builds
# only what is missing.
run: WITH_TESTS = OFF
run: install
	@mkdir -p $(BUILD)/example && cd $(BUILD)/example && TAVIROOT=$(PREFIX) ../examples/tavi_example RESOLUTION=1000
	@echo "make run: the example left $$(cd $(BUILD)/example && ls -p | tr '\n' ' ')in $(BUILD)/example/"

# The tests labelled xvfb start programs on an X display: they run on a
# virtual X server of their own (scripts/with-xvfb) when Xvfb is there,
# one at a time, since those that move the display's one pointer would
# move it under each other. They run whatever the first run gave, so one
# failure does not hide how the rest fare; the target fails if either did.
# Both runs write into one log, whose counts the last line adds up.
TEST_LOG = $(abspath $(BUILD))/test.log
test: build
	@status=0; rm -f $(TEST_LOG) $(TEST_LOG).xvfb; \
	(cd $(BUILD) && $(TEST_ENV) ctest -j $(JOBS) --output-on-failure --timeout 300 -LE xvfb -O $(TEST_LOG) $(if $(TESTS),-R '$(TESTS)') $(if $(TESTS_EXCLUDE),-E '$(TESTS_EXCLUDE)')) || status=1; \
	if command -v Xvfb > /dev/null; then \
	  $(TEST_ENV) scripts/with-xvfb $(BUILD) -j 1 --output-on-failure --timeout 300 -O $(TEST_LOG).xvfb $(if $(TESTS),-R '$(TESTS)') $(if $(TESTS_EXCLUDE),-E '$(TESTS_EXCLUDE)') || status=1; \
	  cat $(TEST_LOG).xvfb >> $(TEST_LOG) 2> /dev/null; rm -f $(TEST_LOG).xvfb; \
	else \
	  echo "Xvfb is not installed: the tests labelled xvfb did not run" | tee -a $(TEST_LOG); \
	fi; \
	touch $(TEST_LOG); awk -v logfile=$(TEST_LOG) '/tests passed, .* tests failed out of/ { failed += $$4; total += $$NF } \
	  /^[ \t]*[0-9]+ - .* [(]Skipped[)]$$/ { skipped++ } \
	  END { printf "make test: %d passed, %d failed, %d skipped; log in %s\n", total - failed - skipped, failed, skipped, logfile }' $(TEST_LOG); \
	exit $$status

FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz:
	@scripts/install-deps --fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DTAVI_SANITIZE=fuzzer -DTAVI_BUILD_TESTS=OFF > $(FUZZ_BUILD).configure.log 2>&1 || (cat $(FUZZ_BUILD).configure.log; exit 1)
	@cmake --build $(FUZZ_BUILD) --target tavi_fuzzers tavi_fuzz_kernel_seeds tavi_fuzz_format_seeds tavi_fuzz_control_seeds tavi_fuzz_geometry_seeds tavi_fuzz_project_seeds tavi_fuzz_viewer_seeds tavi_fuzz_stereo_seeds tavi_fuzz_scene_seeds tavi_fuzz_editor_seeds tavi_fuzz_mos_seeds -j $(JOBS)
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzzers $(FUZZ_BUILD)

clean:
	rm -rf build build-asan build-tsan build-fuzz *.configure.log
