/* The native methods of angles.Angles: each one a call of the C interface
 * (angles/angles.h), linked in from libangles_c.a, so that the jar's library
 * needs nothing but the C runtime. The Java side checks every argument first
 * (nulls, lengths, ranges) and turns statuses into exceptions; here a status
 * is only passed back.
 *
 * The many-moves call works on the Java arrays in place, inside
 * GetPrimitiveArrayCritical: no copy, and nothing between Get and Release
 * calls back into the JVM (angles_compute_many is plain C that neither
 * blocks nor allocates). A critical section holds off the garbage
 * collector, so the Java side cuts a long call into slices, one section
 * each. */
#include <angles/angles.h>
#include <jni.h>
#include <string.h>

/* Points are three ints, read by copy: a critical section would cost more
 * than copying 12 bytes. A pending exception (an index beyond the array)
 * makes the caller return at once. */
static int read_point(JNIEnv* env, jintArray array, int32_t point[3]) {
  (*env)->GetIntArrayRegion(env, array, 0, 3, (jint*)point);
  return !(*env)->ExceptionCheck(env);
}

JNIEXPORT jint JNICALL Java_angles_Angles_nativeCompute(JNIEnv* env, jclass type, jintArray start,
                                                        jintArray end, jintArray angles) {
  int32_t a[3], b[3], ux = 0, uy = 0;
  int status;
  (void)type;
  if (!read_point(env, start, a) || !read_point(env, end, b)) return -1;
  status = angles_compute(a, b, &ux, &uy);
  if (status == ANGLES_OK) {
    const jint found[2] = {ux, uy};
    (*env)->SetIntArrayRegion(env, angles, 0, 2, found);
  }
  return status;
}

/* Moves first .. first + count - 1 of moves, their angles into out at
 * 2 * first: the status in the low 32 bits, the number of moves written in
 * the high ones. -1 with an exception pending when the JVM could not give
 * the arrays. */
JNIEXPORT jlong JNICALL Java_angles_Angles_nativeComputeMany(JNIEnv* env, jclass type,
                                                             jintArray moves, jint first,
                                                             jint count, jintArray out) {
  jint* in;
  jint* angles;
  size_t done = 0;
  int status;
  (void)type;
  in = (*env)->GetPrimitiveArrayCritical(env, moves, NULL);
  if (in == NULL) return -1;
  angles = (*env)->GetPrimitiveArrayCritical(env, out, NULL);
  if (angles == NULL) {
    (*env)->ReleasePrimitiveArrayCritical(env, moves, in, JNI_ABORT);
    return -1;
  }
  status = angles_compute_many((const int32_t*)in + 6 * (size_t)first, (size_t)count,
                               (int32_t*)angles + 2 * (size_t)first, &done);
  (*env)->ReleasePrimitiveArrayCritical(env, out, angles, 0);
  (*env)->ReleasePrimitiveArrayCritical(env, moves, in, JNI_ABORT);
  return (jlong)((uint64_t)done << 32 | (uint32_t)status);
}

JNIEXPORT jint JNICALL Java_angles_Angles_nativeParse(JNIEnv* env, jclass type, jbyteArray text,
                                                      jintArray value) {
  /* A text of 256 bytes or more is refused unread; the Java side passes
   * only its length then. */
  char bytes[256];
  jsize length = (*env)->GetArrayLength(env, text);
  int32_t parsed = 0;
  int status;
  (void)type;
  if (length < (jsize)sizeof bytes) {
    (*env)->GetByteArrayRegion(env, text, 0, length, (jbyte*)bytes);
    if ((*env)->ExceptionCheck(env)) return -1;
  }
  status = angles_parse_coordinate(bytes, (size_t)length, &parsed);
  if (status == ANGLES_OK) (*env)->SetIntArrayRegion(env, value, 0, 1, (const jint*)&parsed);
  return status;
}

/* A line of the C interface without its line end (CR LF or LF), as a Java
 * string; null for a status other than 0 (the Java side asks again for the
 * status's name). The lines are ASCII, so the JVM's modified UTF-8 reads
 * them as they are. */
static jstring line_without_end(JNIEnv* env, const char* line, size_t length) {
  char copy[ANGLES_EXPLAIN_SIZE];
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) length--;
  memcpy(copy, line, length);
  copy[length] = '\0';
  return (*env)->NewStringUTF(env, copy);
}

JNIEXPORT jstring JNICALL Java_angles_Angles_nativeResultLine(JNIEnv* env, jclass type,
                                                              jintArray start, jintArray end) {
  int32_t a[3], b[3];
  char line[ANGLES_RESULT_LINE_SIZE];
  size_t length = 0;
  (void)type;
  if (!read_point(env, start, a) || !read_point(env, end, b)) return NULL;
  if (angles_result_line(a, b, line, sizeof line, &length) != ANGLES_OK) return NULL;
  return line_without_end(env, line, length);
}

JNIEXPORT jstring JNICALL Java_angles_Angles_nativeExplain(JNIEnv* env, jclass type,
                                                           jintArray start, jintArray end) {
  int32_t a[3], b[3];
  char line[ANGLES_EXPLAIN_SIZE];
  size_t length = 0;
  (void)type;
  if (!read_point(env, start, a) || !read_point(env, end, b)) return NULL;
  if (angles_explain(a, b, line, sizeof line, &length) != ANGLES_OK) return NULL;
  return line_without_end(env, line, length);
}

JNIEXPORT jstring JNICALL Java_angles_Angles_nativeStatusText(JNIEnv* env, jclass type,
                                                              jint status) {
  (void)type;
  return (*env)->NewStringUTF(env, angles_status_text(status));
}

JNIEXPORT jstring JNICALL Java_angles_Angles_nativeVersion(JNIEnv* env, jclass type) {
  (void)type;
  return (*env)->NewStringUTF(env, angles_version());
}
