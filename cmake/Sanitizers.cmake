if(KORVO_SANITIZE)
  string(REPLACE "," ";" _korvo_sanitizers "${KORVO_SANITIZE}")
  foreach(_s IN LISTS _korvo_sanitizers)
    add_compile_options(-fsanitize=${_s})
    add_link_options(-fsanitize=${_s})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=all)
  # -O1 is what the sanitizers' own manuals advise: fast enough to run the
  # suite, little inlining so that reports name the frames; line tables are
  # all a report reads.
  add_compile_options("$<$<CONFIG:RelWithDebInfo>:${KORVO_O1_OPTIONS}>")
endif()
