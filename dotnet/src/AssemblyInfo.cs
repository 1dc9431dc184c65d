// The assembly's description; its version comes from the build (the C
// library's version, written into a generated file beside this one).

using System.Reflection;
using System.Runtime.CompilerServices;

[assembly: AssemblyTitle("Angles")]
[assembly: AssemblyDescription("The whole-degree direction angles of moves between points of the integer grid, with the digits of the angles program.")]
[assembly: AssemblyProduct("angles")]
// The tests read the slice size to give every thread more than one slice.
[assembly: InternalsVisibleTo("Angles.Tests")]
