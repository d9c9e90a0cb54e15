# Thin wrapper over CMake. What a new machine needs:
#   make deps   installs the Debian packages once (scripts/install-deps; as root or with sudo)
#   make run    builds the tool and runs its main job
#   make test   builds everything and runs every test (it installs nothing: it names what is
#               missing and stops)
# and besides: make tool (just the tool), make test-sanitize, make fuzz, make install,
# make example (an embedding program built against the installed library), make bench.
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 20

.PHONY: all deps check-deps configure build tool run test test-sanitize fuzz install example bench clean

all: build

deps:
	scripts/install-deps

check-deps:
	@scripts/install-deps --check

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

configure: check-deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

tool: configure
	cmake --build $(BUILD) -j $(JOBS) --target vareru

# The demo: the tool, the default template package and the Chinook sample, then `vareru demo`
# (a project from the sample, the application generated and served; it prints the URL).
# DEMO_FLAGS passes options, e.g. make run DEMO_FLAGS="--port 8090 --reset".
DEMO_FLAGS ?=
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target vareru template_default template_lang-de sample_chinook
	VARERU_LIBRARY_DIR=$(abspath $(BUILD))/share/vareru $(BUILD)/app/vareru demo $(DEMO_FLAGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer (benchmarks not built).
test-sanitize: check-deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARERU_SANITIZE=ON -DVARERU_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# The libFuzzer targets (clang), each run for FUZZ_SECONDS on its seeds; a crash fails.
fuzz: check-deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARERU_FUZZ=ON \
	  -DVARERU_SANITIZE=ON -DVARERU_BENCH=OFF -DVARERU_TESTS=OFF -DVARERU_TOOL=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Headers, the static libraries, a CMake package and a pkg-config file under PREFIX.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# examples/embed built against the library installed under PREFIX (with CMake, and with
# pkg-config), and run with its settings kept in the example's build folder.
EXAMPLE_DIR = $(BUILD)/example
EXAMPLE_ENV = VARERU_USER_REGISTRY=$(abspath $(EXAMPLE_DIR))/user.reg VARERU_DOCUMENTS=$(abspath $(EXAMPLE_DIR)) \
  VARERU_LIBRARY_DIR=$(PREFIX)/share/vareru
example:
	cmake -S examples/embed -B $(EXAMPLE_DIR) -G Ninja -DCMAKE_PREFIX_PATH=$(PREFIX)
	cmake --build $(EXAMPLE_DIR)
	PKG_CONFIG_PATH=$(PREFIX)/lib/pkgconfig $(CXX) -o $(EXAMPLE_DIR)/embed_vareru_pc examples/embed/main.cpp \
	  $$(PKG_CONFIG_PATH=$(PREFIX)/lib/pkgconfig pkg-config --cflags --libs vareru)
	$(EXAMPLE_ENV) $(EXAMPLE_DIR)/embed_vareru $(EXAMPLE_DIR)/example.xml
	$(EXAMPLE_ENV) $(EXAMPLE_DIR)/embed_vareru_pc $(EXAMPLE_DIR)/example-pc.xml

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
