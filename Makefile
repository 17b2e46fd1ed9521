# make test: install what is missing, build, run the suite, then run it again
#            in an address and undefined-behaviour sanitizer build.
# make run:  install what is missing, build, open the window.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-asan
CTEST = ctest --output-on-failure --timeout 900 -j $(JOBS)

.PHONY: all test run bench clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test:
	tools/install-deps.sh test
	$(MAKE) all
	$(CTEST) --test-dir $(BUILD)
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUINDARVEX_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(CTEST) --test-dir $(SANITIZE_BUILD)

run:
	tools/install-deps.sh run
	$(MAKE) all
	$(BUILD)/quindarvex

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
