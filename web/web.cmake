# The game for the browser and the headless runner for node, built with
# emscripten against the libraries web/build-libs.sh makes (PITAPITA_WEB_LIBS).
# PITAPITA_WEB_THREADS=OFF builds without threads: no shared memory, so the
# page works without cross-origin isolation headers.
set(PITAPITA_WEB_LIBS "" CACHE PATH "Prefix of the wasm libraries (web/build-libs.sh)")
option(PITAPITA_WEB_THREADS "Use threads (needs the page to be cross-origin isolated)" ON)
if(NOT EXISTS "${PITAPITA_WEB_LIBS}/lib/libSDL2.a")
  message(FATAL_ERROR "PITAPITA_WEB_LIBS must name the prefix web/build-libs.sh printed")
endif()

set(PITAPITA_WEB_FLAGS -O2)
if(PITAPITA_WEB_THREADS)
  list(APPEND PITAPITA_WEB_FLAGS -pthread)
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter ${PITAPITA_WEB_FLAGS})
add_link_options(${PITAPITA_WEB_FLAGS})

add_library(webdeps INTERFACE)
target_include_directories(webdeps INTERFACE ${PITAPITA_WEB_LIBS}/include ${PITAPITA_WEB_LIBS}/include/SDL2
  ${PITAPITA_WEB_LIBS}/include/freetype2 ${PITAPITA_WEB_LIBS}/include/libpng16)
foreach(lib SDL2 png16 z mpg123 soxr freetype)
  target_link_libraries(webdeps INTERFACE ${PITAPITA_WEB_LIBS}/lib/lib${lib}.a)
endforeach()
# soxr calls through function pointers of another type, which wasm traps on.
target_link_options(webdeps INTERFACE -sEMULATE_FUNCTION_POINTER_CASTS=1 -sALLOW_MEMORY_GROWTH=1
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json)
if(PITAPITA_WEB_THREADS)
  # Threads are started ahead: one made while the page's code runs would only
  # start after it returns, too late for a thread the game waits for. A whole
  # game keeps at most 9 busy (the browser tests check it stays below the pool).
  target_link_options(webdeps INTERFACE -sPTHREAD_POOL_SIZE=12 --profiling-funcs)
endif()

pitapita_libraries(webdeps)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The catalogues, as the desktop build makes them (which also checks them).
include(${CMAKE_SOURCE_DIR}/po/catalogues.cmake)
pitapita_catalogues("")

# The page's game. Its data (with the catalogues in locale/ here) comes in a
# package of its own (web/make-dist.js), shared by the builds with and without threads.
add_executable(pitapita app/game_main.cpp)
set_target_properties(pitapita PROPERTIES SUFFIX ".js")
target_link_libraries(pitapita PRIVATE pitagame)
target_compile_definitions(pitapita PRIVATE PITAPITA_DATA_FROM_PROGRAM=".")
target_link_options(pitapita PRIVATE -lidbfs.js -sFORCE_FILESYSTEM=1 -sINITIAL_MEMORY=268435456
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','FS_createPath','FS_createDataFile','FS_createPreloadedFile']")
add_dependencies(pitapita pitapita-catalogues)

# The headless runner for node, reading and writing the host's files.
add_executable(pitapita-replay app/replay_main.cpp)
set_target_properties(pitapita-replay PROPERTIES SUFFIX ".js")
target_link_libraries(pitapita-replay PRIVATE pitareplay)
target_link_options(pitapita-replay PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=268435456
  --pre-js ${CMAKE_SOURCE_DIR}/web/node-env.js)
set_property(TARGET pitapita-replay APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/node-env.js)
