# Run by `cmake --install` once the bundle is in place, with the prefix that the install was given.
# Writes the launcher entry and the bin link; refreshes the desktop's caches only for a live install, not
# for one staged in DESTDIR, whose packager runs them on the target.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(stage "$ENV{DESTDIR}")
set(program "${prefix}/${PLIVOK_BUNDLE}/plivok")

# The program as one word of the Exec line: bare where it can be, since the simplest launchers read the
# first word as it stands; otherwise quoted. Then escaped as a string value of the entry.
if(program MATCHES "[\n\r\t]")
    message(FATAL_ERROR "The install prefix holds a control character, which a desktop entry cannot name: ${prefix}")
endif()
set(word "${program}")
if(word MATCHES "[ \"'\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" word "${word}")
    string(REPLACE "\"" "\\\"" word "${word}")
    string(REPLACE "`" "\\`" word "${word}")
    string(REPLACE "$" "\\$" word "${word}")
    set(word "\"${word}\"")
endif()
string(REPLACE "%" "%%" word "${word}")
string(REPLACE "\\" "\\\\" word "${word}")
set(PLIVOK_EXEC "${word}")

set(applications "${stage}${prefix}/share/applications")
set(entry "${applications}/pl.vesmarick.Plivok.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${PLIVOK_ENTRY_TEMPLATE}" "${entry}" @ONLY)

set(link "${stage}${prefix}/bin/plivok")
message(STATUS "Installing: ${link}")
file(MAKE_DIRECTORY "${stage}${prefix}/bin")
file(REMOVE "${link}")
file(CREATE_LINK "../${PLIVOK_BUNDLE}/plivok" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}" "${link}")

if(stage STREQUAL "")
    find_program(update_desktop_database update-desktop-database)
    if(update_desktop_database)
        execute_process(COMMAND "${update_desktop_database}" -q "${applications}")
    endif()
    # The icon cache is only kept fresh where there is one: without it the folders are read directly.
    set(icons "${prefix}/share/icons/hicolor")
    find_program(gtk_update_icon_cache gtk-update-icon-cache)
    if(gtk_update_icon_cache AND EXISTS "${icons}/icon-theme.cache")
        execute_process(COMMAND "${gtk_update_icon_cache}" -q -t -f "${icons}")
    endif()
endif()
