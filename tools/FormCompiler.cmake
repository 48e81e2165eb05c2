# The form compiler (a Windows program run at build time through Wine) and
#
#   kz_compile_form(<target> <form file> <class name> [BASE <class>]
#                   [SEARCH <folder>...] [DEPENDS <file or target>...])
#
# which compiles a text form into its binary stream and links it into <target>
# as the RCDATA resource named after the form's class in upper case ("TFORM3"),
# where ReadComponentResource finds it. BASE is the class the compiler holds
# the root in (default TForm); SEARCH folders are where `file '...'` values are
# looked for, before the form file's own folder; DEPENDS names inputs that are
# generated (the pictures target), whose rules must run first. Later builds
# also track every file the form used through the compiler's depfile.
#
# Included from tools/CMakeLists.txt after kz_native_run is known.

add_executable(FormCompiler ${CMAKE_CURRENT_LIST_DIR}/FormCompiler.cpp)
target_compile_options(FormCompiler PRIVATE ${KZ_WARNINGS})
target_link_libraries(FormCompiler PRIVATE components platform)

if(kz_native_run)
  set_property(GLOBAL PROPERTY KZ_FORM_COMPILER_CMD FormCompiler)
  set_property(GLOBAL PROPERTY KZ_FORM_COMPILER_DEP FormCompiler)
else()
  # This kernel runs no 32-bit code: the compiler comes from a 64-bit build of
  # the same sources beside this one. The stream it writes does not depend on
  # the build that writes it.
  include(ExternalProject)
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(kz_host_build $(MAKE) FormCompiler)  # shares the outer make's job slots
  else()
    set(kz_host_build ${CMAKE_COMMAND} --build . --target FormCompiler)
  endif()
  set(kz_host ${CMAKE_BINARY_DIR}/host-x86_64)
  set(kz_host_exe ${kz_host}/tools/FormCompiler.exe)
  ExternalProject_Add(FormCompilerHost
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${kz_host}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-x86_64-mingw.cmake -DKZ_BUILD_TESTS=OFF
    BUILD_COMMAND ${kz_host_build}
    BUILD_BYPRODUCTS ${kz_host_exe}
    BUILD_ALWAYS TRUE
    EXCLUDE_FROM_ALL TRUE
    INSTALL_COMMAND "")
  set_property(GLOBAL PROPERTY KZ_FORM_COMPILER_CMD
    ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh ${kz_host}/wineprefix x86_64 ${kz_host_exe})
  set_property(GLOBAL PROPERTY KZ_FORM_COMPILER_DEP FormCompilerHost ${kz_host_exe})
endif()

function(kz_compile_form target form class)
  cmake_parse_arguments(F "" "BASE" "SEARCH;DEPENDS" ${ARGN})
  get_filename_component(form ${form} ABSOLUTE)
  get_property(cmd GLOBAL PROPERTY KZ_FORM_COMPILER_CMD)
  get_property(dep GLOBAL PROPERTY KZ_FORM_COMPILER_DEP)
  # A folder of the target's own: two targets of one folder that link the
  # same form must not write one file from two rules at once.
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/forms-${target})
  set(bin ${dir}/${class}.kzf)
  set(rc ${dir}/${class}.rc)
  set(obj ${dir}/${class}.res.o)
  set(args ${form} ${bin} --class ${class} --depfile ${bin}.d)
  if(F_BASE)
    list(APPEND args --base ${F_BASE})
  endif()
  foreach(d IN LISTS F_SEARCH)
    get_filename_component(d ${d} ABSOLUTE)
    list(APPEND args --search ${d})
  endforeach()
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${bin}
    COMMAND ${cmd} ${args}
    DEPENDS ${dep} ${form} ${F_DEPENDS}
    DEPFILE ${bin}.d
    COMMENT "Compiling form ${class}"
    VERBATIM)
  string(TOUPPER ${class} res)
  file(CONFIGURE OUTPUT ${rc} CONTENT "${res} RCDATA \"${bin}\"\n")
  # windres makes an object with the resource section; given to the linker as
  # an object of the target it is always linked, and the linker merges the
  # sections of several forms.
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${obj}
    DEPENDS ${rc} ${bin}
    COMMENT "Resource of form ${class}"
    VERBATIM)
  set_source_files_properties(${obj} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${obj})
endfunction()

#   kz_link_bitmaps(<target>)
#
# links the bitmap resources that components load by name (the digit bar's
# arrows) into <target>; every executable that may create those components
# carries its own copy.
function(kz_link_bitmaps target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/bitmaps-${target})
  set(rc ${dir}/bitmaps.rc)
  set(obj ${dir}/bitmaps.res.o)
  file(MAKE_DIRECTORY ${dir})
  file(CONFIGURE OUTPUT ${rc} CONTENT
    "DIGITBARUP BITMAP \"${KZ_ASSETS_DIR}/digitbar_up.bmp\"\nDIGITBARDN BITMAP \"${KZ_ASSETS_DIR}/digitbar_dn.bmp\"\n")
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${obj}
    DEPENDS ${rc} ${KZ_ASSETS_DIR}/digitbar_up.bmp ${KZ_ASSETS_DIR}/digitbar_dn.bmp assets
    COMMENT "Bitmap resources of ${target}"
    VERBATIM)
  set_source_files_properties(${obj} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${obj})
endfunction()
kz_link_bitmaps(FormCompiler)
