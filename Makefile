# make test: install what is missing, build, run the suite, then run it again
#            in an address and undefined-behaviour sanitizer build.
# make run:  install what is missing, build the program alone, open the window.
# make bench: a Release build in $(BENCH_BUILD), every benchmark run in full,
#            then the web page's beside the desktop window's.
# make package: the Debian package, in $(BUILD), with the web page in it.
# make docs: the README's plots and screenshot, and the package's icon.
# make web:  the web page, $(WEB_BUILD)/quindarvex.html, built with em++.
# make test-web: the page in headless Chromium against the desktop window
#            (also part of make test), with the suite's own module built
#            in $(WEB_BUILD) beside the page.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
WEB_BUILD ?= build-web
# Debian's emscripten needs node to search Debian's module folder.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
# What installs the packages a target needs. `make test` runs it once and
# hands its sub-makes a no-op, so that a package manager busy elsewhere is
# met once at most.
INSTALL_DEPS ?= tools/install-deps.sh
CTEST = ctest --output-on-failure --timeout 900 -j $(JOBS)
# The tests and the benchmarks are off unless asked for. A build folder keeps
# what it was once asked for: after `make test`, `make run` in the same
# folder still builds only the program, and the suite stays configured.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
WITH_TESTS = -DQUINDARVEX_TESTS=ON -DQUINDARVEX_BENCHMARKS=ON

.PHONY: all test test-web run bench clean package docs web

all:
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

test:
	$(INSTALL_DEPS) test
	$(CONFIGURE) $(WITH_TESTS)
	cmake --build $(BUILD) -j $(JOBS)
	$(CTEST) --test-dir $(BUILD)
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug \
	  -DQUINDARVEX_SANITIZE=ON $(WITH_TESTS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(CTEST) --test-dir $(SANITIZE_BUILD)
	$(MAKE) test-web INSTALL_DEPS=:

# Node's test runner, every tests/web/*.test.mjs; paths relative to the root.
# The suite takes about 2 minutes on 15 cores and 11 on 2; its time limit
# stops only a suite that hangs.
WEB_TEST_ENV = QUINDARVEX_BUILD=$(BUILD) QUINDARVEX_SANITIZE_BUILD=$(SANITIZE_BUILD) \
               QUINDARVEX_WEB_BUILD=$(WEB_BUILD)
test-web:
	$(INSTALL_DEPS) test
	$(CONFIGURE) $(WITH_TESTS)
	cmake --build $(BUILD) -j $(JOBS)
	$(MAKE) web WEB_TESTS=ON
	$(WEB_TEST_ENV) timeout 1800 node --test tests/web/

# The npm packages pinned by package-lock.json; npm ci again when it changes.
node_modules/.package-lock.json: package.json package-lock.json
	npm ci --no-audit --no-fund

run:
	tools/install-deps.sh run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target quindarvex
	$(BUILD)/quindarvex

# The web benchmark on two cores, the size of the project's machines: the
# software renderers' worker threads wait by spinning, so that their CPU time
# grows with the cores they may use.
WEB_BENCH = QUINDARVEX_WEB_BUILD=$(WEB_BUILD) taskset -c 0,1 node bench/web_bench.mjs
WEB_PANEL_BENCH = QUINDARVEX_WEB_BUILD=$(WEB_BUILD) taskset -c 0,1 \
                  node bench/web_panel_bench.mjs --trace $(BENCH_BUILD)/quindarvex-trace
# The CSV of a million steps on four cores too, where the machine has them:
# the page's workers write it, one a core but one, and the tool runs on the
# same.
WEB_CSV_BENCH = QUINDARVEX_WEB_BUILD=$(WEB_BUILD) taskset -c 0-3 \
                node bench/web_panel_bench.mjs --only csv --steps 1000000 \
                --trace $(BENCH_BUILD)/quindarvex-trace
bench:
	tools/install-deps.sh bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUINDARVEX_BENCHMARKS=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cmake --build $(BENCH_BUILD) --target run-benchmarks
	$(MAKE) web
	$(WEB_BENCH) --desktop $(BENCH_BUILD)/bench/desktop_frame_cpu
	$(WEB_PANEL_BENCH)
	if [ "$$(nproc)" -ge 4 ]; then $(WEB_CSV_BENCH); fi

package:
	tools/install-deps.sh package
	$(MAKE) web
	$(MAKE) all
	cmake -S . -B $(BUILD) -DQUINDARVEX_WEB_PAGE=$(abspath $(WEB_BUILD))/quindarvex.html
	cd $(BUILD) && cpack -G DEB

docs:
	tools/install-deps.sh docs
	$(MAKE) all
	docs/make-plots.sh $(BUILD)
	docs/make-screenshot.sh $(BUILD)

# The page bundles the teaching panel's charting library from the npm
# packages. The page alone compiles no test source; test-web asks for the
# suite's module too (WEB_TESTS=ON), and each says so to the build folder.
WEB_TESTS = OFF
web:
	$(INSTALL_DEPS) web
	$(MAKE) node_modules/.package-lock.json
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DQUINDARVEX_TESTS=$(WEB_TESTS)
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(BENCH_BUILD) $(WEB_BUILD)
