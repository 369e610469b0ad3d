# How the project's libraries are wired: every folder is one library target, with an
# include root of its own and links to the layers below it only.
#
# vonel_include_root(<target> <folder>) stages <build>/include/<target>/<folder> as a link
# to the source folder and gives the target that include root, PUBLIC. Sources keep their
# repository-relative includes ("server/db/context_pool.h"), but a target finds a folder's
# headers only when it links that folder's library: an include from a layer above fails
# the build.
function(vonel_include_root target folder)
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# vonel_library(<target> <folder> SOURCES <files...> [DEPS <targets...>])
# A static library of the folder's sources with the project's warnings, its include root,
# and PUBLIC links to the layers it builds on.
function(vonel_library target folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE vonel_warnings vonel_lock_checks)
  vonel_include_root(${target} ${folder})
endfunction()
