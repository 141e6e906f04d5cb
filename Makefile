# Front door of the build: every target first makes sure the Debian packages are there.
BUILD ?= build
JOBS ?= $(shell nproc)
# The timing tests run a few at a time: each keeps many processes of its own busy.
TIMING_JOBS ?= 4
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The sanitizer build: clang with AddressSanitizer and UndefinedBehaviorSanitizer, where the
# libFuzzer targets of fuzz/ are built too (they need clang and the same instrumentation).
SANITIZE_BUILD ?= $(BUILD)-asan
SANITIZE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQELT_SANITIZE=ON -DQELT_FUZZ=ON
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 3
# How the tests run under the sanitizers. A report exits with 86, which no program of the suite
# uses, so a scripted run that expects status 1 cannot pass on one. SDL draws without OpenGL:
# Mesa's driver is unloaded when a window closes, and LeakSanitizer then counts the driver's own
# allocations as leaks of no known module, which no suppression can name. tests/lsan.supp lists
# the system libraries' allocations that are never freed; leaks of our code still fail.
SANITIZE_ENV = ASAN_OPTIONS=exitcode=86:strict_init_order=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=exitcode=86:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

# Left out under the sanitizers: the kill tests (a killed run reports nothing, and the runs after
# it are ordinary ones) and the whole pipeline on the two largest shared networks (the code of
# the smaller networks' runs at ten times the time). The ordinary tests run both.
SANITIZE_SKIP ?= KillTest|PipelineOn\..*/(anaheim|chicagsk)

.PHONY: all deps build format format-check test demo readme-shots bench clean sanitize-build test-asan fuzz-build fuzz \
  test-fuzz-smoke

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Tests labelled "timing" (kill tests, window tests, concurrent runs) stop or race programs at
# measured moments; on a machine busy with the parallel tests a moment can miss, so such a test
# is run once more before it counts. Every other test counts at its first run.
test: build format-check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600 -LE timing
	cd $(BUILD) && ctest --output-on-failure -j $(TIMING_JOBS) --timeout 600 -L timing \
	  --repeat until-pass:2
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory test-fuzz-smoke

# Every C++ file of the repository as clang-format (14, Debian's) writes it; `make format` mends.
FORMAT_FILES = git ls-files -z '*.cpp' '*.h'
format-check: deps
	@$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror

format: deps
	@$(FORMAT_FILES) | xargs -0 clang-format -i

$(SANITIZE_BUILD)/build.ninja:
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja $(SANITIZE_FLAGS)

sanitize-build: deps $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# The whole test suite built and run with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: sanitize-build
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600 \
	  -E '$(SANITIZE_SKIP)'

fuzz-build: deps $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target fuzz_targets

# Every fuzz target for FUZZ_SECONDS; findings are kept in $(SANITIZE_BUILD)/fuzz/findings.
fuzz: fuzz-build
	./fuzz/run.sh $(SANITIZE_BUILD) $(FUZZ_SECONDS) fuzz

# Every fuzz target over its corpus in fuzz/corpus, then FUZZ_SMOKE_SECONDS of fuzzing.
test-fuzz-smoke: fuzz-build
	./fuzz/run.sh $(SANITIZE_BUILD) $(FUZZ_SMOKE_SECONDS) smoke

demo: build
	$(BUILD)/bin/qelt demo

# The README's pictures: three shots of the demo tour, taken anew.
readme-shots: build
	./scripts/refresh-readme-shots.sh $(BUILD)/bin/qelt

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQELT_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	./bench/run.sh $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(SANITIZE_BUILD)
