// Quorvanel under node as an ES module: the same startEngine as quorvanel-node.cjs.
export {startEngine} from "./quorvanel-node.cjs"
