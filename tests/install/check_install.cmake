# Installs the build into a prefix inside the build tree, then builds and runs a consumer of the
# installed package twice: through find_package(Tarn) and through pkg-config.
# Arguments: -DBUILD_DIR= -DPREFIX= -DCONSUMER_DIR= -DWORK_DIR= -DBEATMAP= -DCXX= -DGENERATOR=
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

# The engine must come from the installed tree, not from the build tree.
function(expect_installed_engine output)
  if(NOT output MATCHES "engine [a-z0-9]+ ${PREFIX}/")
    message(FATAL_ERROR "the consumer did not load the installed engine:\n${output}")
  endif()
endfunction()

run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/cmake -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake)
run(${WORK_DIR}/cmake/consumer ${BEATMAP})
expect_installed_engine("${last_output}")
message(STATUS "find_package consumer: ${last_output}")

find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  file(GLOB pc_file ${PREFIX}/lib*/pkgconfig/tarn.pc ${PREFIX}/lib/*/pkgconfig/tarn.pc)
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  run(${PKG_CONFIG} --cflags --libs tarn)
  string(STRIP "${last_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  file(MAKE_DIRECTORY ${WORK_DIR}/pkg)
  run(${CXX} -std=c++20 ${CONSUMER_DIR}/main.cpp ${flags} -o ${WORK_DIR}/pkg/consumer)
  # pkg-config users find the shared host library themselves (here through the loader's path).
  set(ENV{LD_LIBRARY_PATH} ${pc_dir}/..)
  run(${WORK_DIR}/pkg/consumer ${BEATMAP})
  expect_installed_engine("${last_output}")
  message(STATUS "pkg-config consumer: ${last_output}")
endif()
