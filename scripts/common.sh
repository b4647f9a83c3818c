# Shared by run.sh and test.sh: the Debian packages the program needs, and their installer.
# shellcheck shell=bash

RUN_PACKAGES=(
    build-essential cmake pkg-config
    qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
    libqt5svg5-dev libqt5x11extras5-dev libcsv-dev libxcb1-dev zlib1g-dev
    xdg-utils
)

TEST_PACKAGES=(
    googletest libgtest-dev libgmock-dev
    xvfb xauth fonts-dejavu-core openbox xdotool x11-utils
    fusefat fuse3 dosfstools mtools locales
    tshark ffmpeg
    clang libclang-rt-14-dev
)

FUZZ_PACKAGES=(
    clang libclang-rt-14-dev
)

# install_packages NAME...: apt-get only what is missing, with one 'apt-get update' first.
install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
}

# build_fuzz FOLDER: configures and builds the libFuzzer targets (clang, OSTREL_FUZZ) in FOLDER.
build_fuzz() {
    CC=clang CXX=clang++ cmake -S "$here" -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZ=ON >/dev/null
    cmake --build "$1" -j "$(jobs_count)"
}

jobs_count() {
    nproc 2>/dev/null || echo 2
}
