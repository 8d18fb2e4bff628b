/*
 * Checks the bridge that turns GSL errors into exceptions and copies vectors and matrices between
 * GSL and the program's own array types. GSL objects obtained from the bridge belong to the
 * caller, and the tests hand them back through free.
 */
#include <gtest/gtest.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_vector.h>

#include <string>

#include "GSLUtility.h"
#include "IException.h"
#include "ErrorExpectations.h"

using namespace Tavi;
using Tavi::GSL::GSLUtility;
using Tavi::Testing::expectFailure;


// Has to stay the first test here: GoogleTest runs a suite in order of definition, and the later
// tests ask for the instance. By default GSL would abort the program on this error.
TEST(GSLUtility, GslErrorsAreExceptionsBeforeTheBridgeIsAskedFor) {
  gsl_vector *v = gsl_vector_calloc(2);
  expectFailure([&] { gsl_vector_get(v, 5); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** GSLError (" + QString::number(GSL_EINVAL)
                + ") -> index out of range.");
  gsl_vector_free(v);
}


TEST(GSLUtility, IsOneInstanceThatChecksStatuses) {
  GSLUtility *gsl = GSLUtility::getInstance();
  EXPECT_EQ(gsl, GSLUtility::getInstance());

  // A success status passes silently; others throw with GSL's own text for the code.
  EXPECT_NO_THROW(gsl->check(GSL_SUCCESS, TAVI_FILEINFO));
  expectFailure([&] { gsl->check(GSL_EDOM, TAVI_FILEINFO); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** GSL error occured: " + QString(gsl_strerror(GSL_EDOM)) + ".");
}


TEST(GSLUtility, GslErrorsBecomeExceptions) {
  GSLUtility *gsl = GSLUtility::getInstance();
  // The failed write leaves the vector allocated, so it still has to be freed afterwards.
  gsl_vector *v = gsl->vector(3, true);
  expectFailure([&] { gsl_vector_set(v, 7, 1.0); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** GSLError (" + QString::number(GSL_EINVAL)
                + ") -> index out of range.");
  gsl->free(v);
}


TEST(GSLUtility, ConvertsBetweenTntAndGsl) {
  GSLUtility *gsl = GSLUtility::getInstance();

  gsl_vector *v = gsl->vector(3, false);
  for (size_t i = 0; i < 3; i++) {
    gsl_vector_set(v, i, 2.5);
  }
  GSLUtility::GSLVector array = gsl->gslToGSL(v);
  ASSERT_EQ(array.dim(), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(array[i], 2.5);
  }
  // Copying into an existing vector never resizes it; differing lengths are refused.
  GSLUtility::GSLVector four(4, 1.0);
  expectFailure([&] { gsl->GSLTogsl(four, v); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Size of NL vector (4) not same as GSL vector (3).");
  gsl->free(v);

  GSLUtility::GSLMatrix m(2, 3);
  for (int i = 0; i < 2; i++) {
    for (int j = 0; j < 3; j++) {
      // Each value spells its row and column, so element (1,2) is 12 and a transposed copy would
      // show.
      m[i][j] = 10 * i + j;
    }
  }
  EXPECT_EQ(gsl->Rows(m), 2u);
  EXPECT_EQ(gsl->Columns(m), 3u);

  // The rows agree and only the columns differ, so both dimensions must be compared.
  gsl_matrix *wrong = gsl->matrix(2, 4, true);
  expectFailure([&] { gsl->GSLTogsl(m, wrong); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Size of NL matrix (2,3) not same as GSL matrix (2,4).");
  gsl->free(wrong);

  // Without a destination the call allocates one, which the caller must free.
  gsl_matrix *copy = gsl->GSLTogsl(m);
  EXPECT_EQ(gsl->Rows(copy), 2u);
  EXPECT_EQ(gsl->Columns(copy), 3u);
  EXPECT_EQ(gsl->size(copy), 6u);
  EXPECT_EQ(gsl_matrix_get(copy, 1, 2), 12.0);
  GSLUtility::GSLMatrix back = gsl->gslToGSL(copy);
  EXPECT_EQ(back[1][1], 11.0);
  gsl->free(copy);

  // The identity need not be square; ones stand where row and column are equal.
  gsl_matrix *identity = gsl->identity(2, 3);
  EXPECT_EQ(gsl_matrix_get(identity, 1, 1), 1.0);
  EXPECT_EQ(gsl_matrix_get(identity, 1, 2), 0.0);
  gsl->free(identity);
}
