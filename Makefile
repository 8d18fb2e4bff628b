# Two commands do all the set-up on a fresh Debian machine:
#   make run   installs what is missing, builds, installs and runs the example
#   make test  installs what is missing, builds and runs every test
# SANITIZE=1 (AddressSanitizer and UBSan) or SANITIZE=thread select a sanitizer build.

JOBS    ?= $(shell nproc)
SANITIZE ?=
ifeq ($(SANITIZE),)
  BUILD ?= build
  SANITIZER :=
else ifeq ($(SANITIZE),thread)
  BUILD ?= build-tsan
  SANITIZER := thread
else
  BUILD ?= build-asan
  SANITIZER := address
endif
PREFIX  ?= $(CURDIR)/$(BUILD)/install

.PHONY: all deps configure build install run test clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DTAVI_SANITIZE=$(SANITIZER) > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

install: build
	@cmake --install $(BUILD) > /dev/null

# The example runs in the build folder, where its session log (print.prt) and cube land.
run: install
	@cd $(BUILD) && TAVIROOT=$(PREFIX) LD_LIBRARY_PATH=$(PREFIX)/lib examples/tavi_example TO=ramp.cub SAMPLES=64 LINES=48 BANDS=2

test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300

clean:
	rm -rf build build-asan build-tsan *.configure.log
