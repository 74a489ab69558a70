# Everything comes from the distribution's packages; nothing is downloaded by the build.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core DBus Gui Widgets Network Qml Quick Svg)
find_package(OpenSSL 3.0 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(SQLite3 REQUIRED)

pkg_check_modules(AVAHI REQUIRED IMPORTED_TARGET avahi-client)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)

if(PLIVOK_TESTS)
    find_package(GTest REQUIRED)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    # Tests serve themselves over loopback with a small header-only server that stays out of the programs.
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    include(GoogleTest)
endif()

# The console's figures face is made at build time with fontTools (python3-fonttools), which Debian installs
# for its own interpreter; the first python3 on PATH may be another one that lacks it.
foreach(candidate IN ITEMS "${Python3_EXECUTABLE}" /usr/bin/python3)
    execute_process(COMMAND "${candidate}" -c "import fontTools" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
        set(PLIVOK_FONTTOOLS_PYTHON "${candidate}" CACHE FILEPATH "A Python interpreter that has fontTools")
        break()
    endif()
endforeach()
if(NOT PLIVOK_FONTTOOLS_PYTHON)
    message(FATAL_ERROR "fontTools is missing: install python3-fonttools")
endif()
find_path(PLIVOK_INTER_DIR Inter-Regular.otf PATH_SUFFIXES share/fonts/opentype/inter REQUIRED)
find_file(PLIVOK_INTER_LICENCE copyright PATH_SUFFIXES share/doc/fonts-inter REQUIRED)
