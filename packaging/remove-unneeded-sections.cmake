# Run by CPack on the staged files, after the install rules have stripped the program and before
# it makes the package: removes the sections that strip leaves and Debian's own packages drop
# too (dh_strip), the compiler's name and version in .comment and the empty .note.
foreach(program IN LISTS CPACK_VORLIX_PROGRAMS)
  set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${program})
  if(NOT EXISTS ${staged})
    message(FATAL_ERROR "no staged program ${staged}")
  endif()
  execute_process(COMMAND ${CPACK_VORLIX_OBJCOPY} --remove-section=.comment --remove-section=.note
                          ${staged} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
