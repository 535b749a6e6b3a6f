# Makes typeahead(1) from its source: the version, the release date and the
# places the program's files are installed under PREFIX filled in, and with
# GZIP given a copy compressed as Debian wants it (no name, no time stamp).
# The install runs it again with the prefix it installs to, so the page
# names the files where they really are, under DESTDIR and --prefix alike.
#
# cmake -DTEMPLATE=<typeahead.1.in> -DOUTPUT=<typeahead.1> -DVERSION=<x.y.z>
#       -DDATE=<YYYY-MM-DD> -DPREFIX=<dir> -DDATADIR=<dir> -DDOCDIR=<dir>
#       [-DGZIP=<gzip>] -P man_page.cmake

foreach(variable TEMPLATE OUTPUT VERSION DATE PREFIX DATADIR DOCDIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "man_page.cmake needs -D${variable}=...")
  endif()
endforeach()

# As GNUInstallDirs: a relative directory is under the prefix.
function(full_path dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
full_path("${DATADIR}/typeahead/dos" dosDir)
full_path("${DOCDIR}" docDir)

file(READ "${TEMPLATE}" page)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@TA_RELEASE_DATE@" "${DATE}" page "${page}")
string(REPLACE "@TA_DOS_DIR@" "${dosDir}" page "${page}")
string(REPLACE "@TA_DOC_DIR@" "${docDir}" page "${page}")
if(page MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "${TEMPLATE}: ${CMAKE_MATCH_0} is not filled in")
endif()
file(WRITE "${OUTPUT}" "${page}")

if(DEFINED GZIP)
  execute_process(COMMAND "${GZIP}" -9n -c "${OUTPUT}" OUTPUT_FILE "${OUTPUT}.gz"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GZIP} failed on ${OUTPUT}: ${status}")
  endif()
endif()
