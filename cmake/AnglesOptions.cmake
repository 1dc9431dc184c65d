# Compiler settings every target of the project shares.

# Each extended operation must round once, in source order: no fast-math and
# no contraction (x87 has no FMA, but say it anyway for other back ends).
add_compile_options(-fno-fast-math -ffp-contract=off)

if(ANGLES_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(ANGLES_BUILD_FUZZ)
  # Coverage feedback from the library and the front end too, not only from
  # the fuzz targets' own files.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ANGLES_COVERAGE)
  add_compile_options(--coverage -O0)
  add_link_options(--coverage)
endif()

function(angles_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wsign-conversion
                                           -Wshadow -Wpedantic -Werror)
endfunction()
