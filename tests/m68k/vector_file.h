/*
** Reader of the binary single-step vector files (`NAME.json.bin`): one file
** into a list of `vec_case`.
*/
#ifndef SV_VECTOR_FILE_H
#define SV_VECTOR_FILE_H

#include "vector_case.h"

#include <string>
#include <vector>

/* Reads every case of the file at path; stem names the file in the cases.
** Returns false with a message in error when the file is missing or
** malformed (the cases read before the fault are kept). */
bool vec_load_file(const std::string &path, const std::string &stem, std::vector<vec_case> &cases,
                   std::string &error);

#endif
