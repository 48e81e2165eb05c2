# The shipped 32-bit build.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
set(KZ_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
