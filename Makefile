# The two commands that matter: `make play` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)

.PHONY: setup build-release build-debug play test bench format clean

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

bench: build-release
	./build/release/numivo_bench --benchmark_min_time=0.2

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf build
