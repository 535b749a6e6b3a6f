# Building DOS .COM programs with the host's g++ in 16-bit real-mode code.
# Each source is compiled on its own with its dependency file, then linked
# twice from the same objects: the flat image DOS loads, and an ELF copy with
# the symbol table for the link check.
include_guard(DIRECTORY)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TA_DOS_CXX ${CMAKE_CXX_COMPILER})
else()
  find_program(TA_DOS_CXX NAMES g++)
endif()

set(TA_DOS_DIR ${PROJECT_SOURCE_DIR}/src/dos)
set(TA_DOS_LINKER_SCRIPT ${TA_DOS_DIR}/com.ld)
# What every .COM needs: the entry stub, the library functions gcc calls on
# its own and the DOS file writes of the test tools.
set(TA_DOS_RUNTIME_SOURCES ${TA_DOS_DIR}/start.S ${TA_DOS_DIR}/runtime.cpp
                           ${TA_DOS_DIR}/dos_file.cpp)

set(TA_DOS_COMPILE_FLAGS
  -std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
  -fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics -nostdlib
  -mgeneral-regs-only -ffunction-sections -fdata-sections -Wall -Wextra
  # Link-time optimisation and 4-byte stack alignment save about a fifth of
  # the image: -m16 code pays a prefix byte on most instructions. Data at
  # the alignment its type asks for, not gcc's 32 bytes for every array or
  # struct of 32 bytes or more, which only pads the image (nothing here
  # reads data with vector instructions).
  -flto -mpreferred-stack-boundary=2 -malign-data=abi)
if(TA_WERROR)
  list(APPEND TA_DOS_COMPILE_FLAGS -Werror)
endif()
set(TA_DOS_LINK_FLAGS ${TA_DOS_COMPILE_FLAGS} -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments
                      -Wl,-T,${TA_DOS_LINKER_SCRIPT})

# ta_add_dos_com(<target> OUTPUT <NAME.COM> SOURCES <files...> [DEFINITIONS <defs...>])
# makes <NAME.COM>, <NAME>.elf and <NAME>.map in the current binary directory.
function(ta_add_dos_com target)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;DEFINITIONS" ${ARGN})
  set(objectDir ${CMAKE_CURRENT_BINARY_DIR}/${target}.objects)
  file(MAKE_DIRECTORY ${objectDir})
  set(definitions)
  foreach(definition IN LISTS ARG_DEFINITIONS)
    list(APPEND definitions -D${definition})
  endforeach()

  set(objects)
  foreach(source IN LISTS ARG_SOURCES)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" stem ${relative})
    set(object ${objectDir}/${stem}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${TA_DOS_CXX} ${TA_DOS_COMPILE_FLAGS} ${definitions} -I${PROJECT_SOURCE_DIR}/src
              -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${relative} for ${ARG_OUTPUT}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()

  get_filename_component(stem ${ARG_OUTPUT} NAME_WE)
  set(com ${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT})
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${stem}.elf)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${stem}.map)
  add_custom_command(
    OUTPUT ${com} ${elf} ${map}
    COMMAND ${TA_DOS_CXX} ${TA_DOS_LINK_FLAGS} -Wl,-Map,${map} -o ${com} ${objects}
    COMMAND ${TA_DOS_CXX} ${TA_DOS_LINK_FLAGS} -Wl,--oformat=elf32-i386 -o ${elf} ${objects}
    DEPENDS ${objects} ${TA_DOS_LINKER_SCRIPT}
    COMMENT "Linking ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${com} ${elf})
  set_target_properties(${target} PROPERTIES TA_DOS_COM ${com} TA_DOS_ELF ${elf} TA_DOS_MAP ${map})
endfunction()

# ta_add_pc_loader(<target> OUTPUT <LOADER.BIN>): the boot loader that runs
# a .COM on a PC BIOS without DOS (tests/dos/qemu/loader.S), for the tests
# on QEMU and Bochs and for the benchmarks.
function(ta_add_pc_loader target)
  cmake_parse_arguments(ARG "" "OUTPUT" "" ${ARGN})
  set(source ${PROJECT_SOURCE_DIR}/tests/dos/qemu/loader.S)
  set(script ${PROJECT_SOURCE_DIR}/tests/dos/qemu/loader.ld)
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${TA_DOS_CXX} -m16 -nostdlib -static -no-pie -Wl,--build-id=none
            -Wl,--no-warn-rwx-segments -Wl,-T,${script} ${source} -o ${ARG_OUTPUT}
    DEPENDS ${source} ${script}
    COMMENT "Assembling LOADER.BIN"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
