# Building the page's WebAssembly with Emscripten's em++: the same core
# sources as every target, the simulated PC, the web front end and its entry.
# Each source is compiled on its own with its dependency file, as for DOS.
include_guard(DIRECTORY)

find_program(TA_EMXX NAMES em++)
# Debian's Emscripten runs its JavaScript tools with the system Node.js,
# which finds their modules (acorn) only here.
set(TA_EMSCRIPTEN_NODE_PATH "/usr/share/nodejs" CACHE PATH "NODE_PATH for Emscripten's tools")

set(TA_WEB_COMPILE_FLAGS
  -std=c++20 -Oz -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections -flto
  -Wall -Wextra)
if(TA_WERROR)
  list(APPEND TA_WEB_COMPILE_FLAGS -Werror)
endif()

# ta_web_compile(<objects variable> SOURCES <files...> [FLAGS <extra flags...>])
function(ta_web_compile out)
  cmake_parse_arguments(ARG "" "" "SOURCES;FLAGS" ${ARGN})
  set(objectDir ${CMAKE_CURRENT_BINARY_DIR}/wasm.objects)
  file(MAKE_DIRECTORY ${objectDir})
  set(objects ${${out}})
  foreach(source IN LISTS ARG_SOURCES)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" stem ${relative})
    set(object ${objectDir}/${stem}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${TA_EMSCRIPTEN_NODE_PATH}
              ${TA_EMXX} ${TA_WEB_COMPILE_FLAGS} ${ARG_FLAGS} -I${PROJECT_SOURCE_DIR}/src
              -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${relative} for the web page"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()
