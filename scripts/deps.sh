# Installs the Debian packages that Vantle needs to build, test and run. Sourced by scripts/run
# and scripts/test; every dependency is listed here and nowhere else.

VANTLE_BUILD_PACKAGES="cmake g++ make pkg-config qt6-base-dev libgl-dev zlib1g-dev libdeflate-dev libudev-dev \
libgtest-dev libgmock-dev"
# The stick tests make FAT32, exFAT and NTFS images and mount them through the FUSE drivers that
# desktops use (and the kernel's where it has them).
VANTLE_TEST_PACKAGES="umockdev libumockdev-dev unzip p7zip-full python3 util-linux mount \
dosfstools exfatprogs ntfs-3g fusefat exfat-fuse"
VANTLE_RUN_PACKAGES="xdg-utils unzip"
# The fuzz build of the readers: clang with libFuzzer and the sanitizers' runtime.
VANTLE_FUZZ_PACKAGES="clang libfuzzer-14-dev libclang-rt-14-dev"

# vantle_install_packages PACKAGE...: installs those that are missing, as root or through sudo;
# when neither works it prints the exact apt-get line and fails.
vantle_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local line="apt-get install -y --no-install-recommends ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            sudo=(sudo)
        else
            echo "Vantle needs these Debian packages: ${missing[*]}" >&2
            echo "Install them as root with:" >&2
            echo "  apt-get update && $line" >&2
            return 1
        fi
    fi
    echo "Installing: ${missing[*]}" >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2 || true
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2 || {
        echo "Installing failed. Try by hand: apt-get update && $line" >&2
        return 1
    }
}
