# `make package` (the `package` target): one Debian package with both programs, their
# command-line twins and their data. The copyright file carries the dictionary's licence
# texts; the changelog is the one entry of this version.
set(OQ_MAINTAINER "Orvi and Quenlite developers <maintainers@quenlite.example.org>")
set(OQ_CHANGELOG_DATE "Fri, 11 Dec 2026 12:00:00 +0000")

set(copyright ${PROJECT_BINARY_DIR}/packaging/copyright)
file(READ ${CMAKE_CURRENT_LIST_DIR}/copyright.in text)
string(CONFIGURE "${text}" text @ONLY)
foreach(part "IPA dictionary;COPYING.ipadic" "EDICT;COPYING.edict" "UniDic;COPYING.unidic")
  list(GET part 0 title)
  list(GET part 1 file)
  file(READ ${PROJECT_SOURCE_DIR}/resources/dict/${file} licence)
  string(APPEND text "\n\n${title}\n\n${licence}")
endforeach()
# Written only when it changes, so that a new configure does not make the package again.
set(old "")
if(EXISTS ${copyright})
  file(READ ${copyright} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${copyright} "${text}")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_SOURCE_DIR}/resources/dict/COPYING.ipadic
             ${PROJECT_SOURCE_DIR}/resources/dict/COPYING.edict
             ${PROJECT_SOURCE_DIR}/resources/dict/COPYING.unidic)
install(FILES ${copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The EDICT licence statement names the GNU GPL only for files withdrawn from it, none of
# which is used here; lintian is told so.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides RENAME ${OQ_PACKAGE_NAME}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND gzip -9nc ${changelog} > ${changelog}.gz
  DEPENDS ${changelog}
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${OQ_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Orvi and Quenlite developers")
set(CPACK_PACKAGE_CONTACT "${OQ_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shared libraries come from dpkg-shlibdeps; the Qt platform plugins and a Japanese font
# are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ruby (furigana) editor and lyric file converter")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two tools for people who publish Japanese and Chinese song lyrics on web
pages and forums.
.
Orvi attaches kana readings to runs of kanji, by hand or from a built-in
reading dictionary, and writes them as HTML ruby tags, VEXA BBS tags or
brackets. orvi-cli converts and notates markup from the command line.
.
Quenlite converts many lyric files at once between code pages, ruby tag
types and the LRC, KRA and plain lyric formats, with letter case, Chinese
and kana mapping. quenlite-cli runs the same batch from the command line.")
include(CPack)
