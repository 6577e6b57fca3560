# The two commands that matter: `make play` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)

.PHONY: setup build-release build-debug play test soak bench measure screens package package-test fuzz web web-serve web-test format clean

setup:
	@bash scripts/setup.sh

build-release: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-debug: setup
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

play: build-release
	./build/release/numivo

test: build-debug
	ctest --preset debug -j $(JOBS)

# The reliability suite at full size, under the sanitizers: SOAK_KILLS kills of the running game
# and four random players of SOAK_BOT_SECONDS of play each (about an hour each here), in parallel.
SOAK_KILLS ?= 1000
SOAK_BOT_SECONDS ?= 80000
soak: build-debug
	NUMIVO_SOAK_KILLS=$(SOAK_KILLS) NUMIVO_SOAK_BOT_SECONDS=$(SOAK_BOT_SECONDS) \
	  ctest --preset debug -R 'Reliability|RandomPlayer' -j 5 --timeout 86400 --output-on-failure -V \
	  | grep -E '^[0-9]+: (start-up|kills|\{"bot")|tests passed|tests failed|\*\*\*'

bench: build-release
	./build/release/numivo_bench --benchmark_min_time=0.2

# The window game's whole-process figures beside a bare SDL2 window (scripts/measure.sh).
measure: build-release
	@bash scripts/setup.sh --measure
	bash scripts/measure.sh

# Every screen around a game, captured headless into build/screens/ on a fresh store.
# The same again in the default 540 x 960 window, into build/screens/540/.
screens: build-release
	@mkdir -p build/screens/540
	@rm -f build/screens/prefs.db* build/screens/540/prefs.db*
	./build/release/numivo --headless --script scripts/play/screens.txt --prefs build/screens/prefs.db
	@sed 's#build/screens/#build/screens/540/#' scripts/play/screens.txt > build/screens/540/screens.txt
	./build/release/numivo --headless --window 540x960 --script build/screens/540/screens.txt \
	  --prefs build/screens/540/prefs.db
	@rm -f build/screens/prefs.db* build/screens/540/prefs.db* build/screens/540/screens.txt
	@ls build/screens build/screens/540

# The Debian package of the release build (build/release/package/numivo_VERSION_ARCH.deb), its
# dependencies computed by dpkg-shlibdeps, and beside it the screenshots its metainfo names, to be
# published at the game's web address.
package: screens
	@bash scripts/setup.sh --package
	cd build/release && cpack
	@mkdir -p build/release/package/screenshots
	cp build/screens/540/02-title.png build/release/package/screenshots/title.png
	cp build/screens/540/35-aim-ghost-a.png build/release/package/screenshots/aim.png
	cp build/screens/540/37-combo-left-edge.png build/release/package/screenshots/combo.png
	cp build/screens/540/25-daily.png build/release/package/screenshots/daily.png
	@ls -l build/release/package/*.deb

# Installs that package on this machine, starts it from its menu entry and removes it (root or sudo).
package-test: package
	bash scripts/package_test.sh

# The browser version played in headless Chromium (tests/web/web_test.mjs): the tutorial shot by real
# pointer events, a tab closed the moment a shot is saved, the title and the saved board on the next
# visit. Screenshots and figures.json (times, frame rate, download size) go to build/web/test/.
# puppeteer-core comes from npm as tests/web/package-lock.json pins it, installed once per lock.
web-test: web
	@mkdir -p build/web/test
	@cmp -s tests/web/package-lock.json build/web/test/package-lock.json && [ -d build/web/test/node_modules ] || \
	  { cp tests/web/package.json tests/web/package-lock.json build/web/test/ && \
	    (cd build/web/test && npm ci --no-audit --no-fund --loglevel=error); }
	node tests/web/web_test.mjs build/web/out build/web/test

# Each fuzz target runs for FUZZ_SECONDS on its seed corpus (fuzz/corpus/NAME, never written to);
# what it finds goes to build/fuzz/corpus/NAME, a crashing input to build/fuzz/artifacts/NAME.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := decrypt game_data record_data push_payload inbox_file
# A target's own libFuzzer options. The inbox takes files of up to 64 KB (PushInbox::kMaxFileBytes):
# its inputs must reach past that, where libFuzzer would stop at its largest seed (or 4 KB).
FUZZ_OPTIONS_inbox_file := -max_len=65600
fuzz:
	@bash scripts/setup.sh --fuzz
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 '-DCMAKE_CXX_FLAGS_DEBUG=-g -O1' \
	  -DNUMIVO_SANITIZE=ON -DNUMIVO_FUZZ=ON -DNUMIVO_BUILD_TESTS=OFF -DNUMIVO_BUILD_BENCH=OFF
	cmake --build build/fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@$(foreach t,$(FUZZ_TARGETS),options_$(t)='$(FUZZ_OPTIONS_$(t))';) \
	for t in $(FUZZ_TARGETS); do \
	  eval "options=\"\$$options_$$t\""; \
	  mkdir -p build/fuzz/corpus/$$t build/fuzz/artifacts/$$t; \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s $$options"; \
	  build/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$options \
	    -artifact_prefix=build/fuzz/artifacts/$$t/ build/fuzz/corpus/$$t fuzz/corpus/$$t \
	    > build/fuzz/$$t.log 2>&1 || { tail -n 40 build/fuzz/$$t.log; echo "fuzz: $$t failed"; exit 1; }; \
	  grep -E '^Done|stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' build/fuzz/$$t.log; \
	done

# The browser game into build/web/out/ (index.html, page.js, page.css, icon.svg, numivo.js,
# numivo.wasm, numivo.data): emscripten and the rest from Debian, the libraries built from Debian's
# sources into build/web/deps/ (once: a stamp names their versions), then the game.
# `make web-serve` serves it on http://127.0.0.1:$(WEB_PORT)/.
WEB_PORT ?= 8080
WEB_JOBS ?= $(shell n=$(JOBS); [ $$n -gt 8 ] && n=8; echo $$n)
WEB_DEPS ?= $(CURDIR)/build/web/deps
# Emscripten's JavaScript optimiser finds its modules (acorn) in Debian's node folder.
WEB_ENV := NODE_PATH=/usr/share/nodejs
web:
	@bash scripts/setup.sh --web
	$(WEB_ENV) JOBS=$(WEB_JOBS) bash scripts/web/deps.sh $(WEB_DEPS)
	$(WEB_ENV) emcmake cmake -S . -B build/web/game -DNUMIVO_WEB_DEPS=$(WEB_DEPS) -DCMAKE_BUILD_TYPE=Release
	$(WEB_ENV) cmake --build build/web/game -j $(WEB_JOBS)
	@bash scripts/web/sizes.sh build/web/out

web-serve: web
	node tests/web/serve.mjs build/web/out $(WEB_PORT)

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf build
